package android.os.storage;

public class StorageManager {
  public boolean mountObb(String rawPath, String key, OnObbStateChangeListener listener) {
    throw new RuntimeException("Stub!");
  }
  public boolean isObbMounted(String rawPath) { throw new RuntimeException("Stub!"); }
  public String getMountedObbPath(String rawPath) { throw new RuntimeException("Stub!"); }
}
