package android.content;

import android.content.pm.PackageManager;
import java.io.File;

public abstract class Context {
  public static final String STORAGE_SERVICE = "storage";

  public abstract PackageManager getPackageManager();
  public abstract ContentResolver getContentResolver();
  public abstract String getPackageName();
  public abstract File getCacheDir();
  public abstract File getFilesDir();
  public abstract File getObbDir();
  public abstract Object getSystemService(String name);
  public abstract void startActivity(Intent intent);
}
