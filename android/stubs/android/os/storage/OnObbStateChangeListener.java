package android.os.storage;

public abstract class OnObbStateChangeListener {
  public static final int MOUNTED = 1;
  public static final int UNMOUNTED = 2;
  public static final int ERROR_ALREADY_MOUNTED = 24;

  public void onObbStateChange(String path, int state) {}
}
