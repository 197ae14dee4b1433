package com.glebnik.game;

/**
 * The game's native side, as the Java side reaches it. Every method is implemented in the
 * game's library (src/platform/android/game_jni_interface.cpp); the library must be loaded
 * (System.loadLibrary) before the first call.
 *
 * <p>Any thread may call these. The game copies the arguments before returning and does the
 * work on its own thread, except nativeGetLocalizableString and nativeAddAdditionalResPath,
 * which answer at once on the caller's thread.
 */
public final class GameJniInterface {
  private GameJniInterface() {}

  /** An encoded picture (JPEG or PNG) from the camera; the first length bytes count. */
  public static native void handleAndroidPhoto(byte[] photo, int length);

  /** The Java side has finished its start-up (expansion files mounted or found absent). */
  public static native void nativeNotifyInitComplete();

  /** 0 = resources already present, 1 = loading failed, 2 = loading finished. */
  public static native void nativeObbLoadingCompleted(int status);

  /** From 0 to 1 while a resource pack is loading. */
  public static native void nativeObbLoadingProgress(float progress);

  /** The outcome of a parental gate opened without a url. */
  public static native void nativeParentControlCallback(boolean passed);

  /** A text of the game's string table in the current language (the key when it has none). */
  public static native String nativeGetLocalizableString(String key);

  /** Makes the game also look for its files in this folder, after all the others. */
  public static native void nativeAddAdditionalResPath(String path);
}
