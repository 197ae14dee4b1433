package android.content.pm;

import android.content.Intent;

public abstract class PackageManager {
  public static final String FEATURE_CAMERA_ANY = "android.hardware.camera.any";

  public static class NameNotFoundException extends Exception {
    private static final long serialVersionUID = 1L;

    public NameNotFoundException() {}
  }

  public abstract PackageInfo getPackageInfo(String packageName, int flags)
      throws NameNotFoundException;
  public abstract Intent getLaunchIntentForPackage(String packageName);
  public abstract boolean hasSystemFeature(String name);
}
