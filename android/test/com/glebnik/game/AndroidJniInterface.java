package com.glebnik.game;

import java.util.ArrayList;
import java.util.List;

/**
 * The test double of the Java side: same class, same static methods and signatures as the
 * device's, each of which only records its call ("name(args) on thread") for the JNI tests to
 * read. Strings are recorded quoted, so null and "" stay apart.
 */
public final class AndroidJniInterface {
  private static final List<String> calls = new ArrayList<>();

  /** The answers of the boolean methods, and a Java exception for the next call to throw. */
  public static volatile boolean canOpenAppAnswer;
  public static volatile boolean hasCameraAnswer;
  public static volatile RuntimeException throwNext;

  /** The last image handed to saveImageToGallery, kept as the very array Java received. */
  public static volatile byte[] lastImage;

  private AndroidJniInterface() {}

  public static synchronized String[] takeCalls() {
    String[] taken = calls.toArray(new String[0]);
    calls.clear();
    return taken;
  }

  public static synchronized void reset() {
    calls.clear();
    canOpenAppAnswer = false;
    hasCameraAnswer = false;
    throwNext = null;
    lastImage = null;
  }

  private static String quoted(String s) {
    return s == null ? "null" : "\"" + s + "\"";
  }

  private static synchronized void record(String call) {
    calls.add(call + " on " + Thread.currentThread().getName());
    RuntimeException thrown = throwNext;
    throwNext = null;
    if (thrown != null) throw thrown;
  }

  public static boolean canOpenApp(String appId) {
    record("canOpenApp(" + quoted(appId) + ")");
    return canOpenAppAnswer;
  }

  public static void openApp(String appId) {
    record("openApp(" + quoted(appId) + ")");
  }

  public static void handleJniCall(String command) {
    record("handleJniCall(" + quoted(command) + ")");
  }

  public static boolean handleBoolJniCall(String command) {
    record("handleBoolJniCall(" + quoted(command) + ")");
    return hasCameraAnswer;
  }

  public static void showMoreApps(String lang) {
    record("showMoreApps(" + quoted(lang) + ")");
  }

  public static void saveImageToGallery(byte[] image, int length) {
    lastImage = image;
    record("saveImageToGallery(byte[" + (image == null ? "null" : image.length) + "], "
        + length + ")");
  }

  public static void shareImage(String path, String text) {
    record("shareImage(" + quoted(path) + ", " + quoted(text) + ")");
  }

  public static void showParentControl(String url, String lang) {
    record("showParentControl(" + quoted(url) + ", " + quoted(lang) + ")");
  }

  public static void openUrl(String url) {
    record("openUrl(" + quoted(url) + ")");
  }

  public static void loadLang(String lang) {
    record("loadLang(" + quoted(lang) + ")");
  }

  public static void loadCharacter(String name) {
    record("loadCharacter(" + quoted(name) + ")");
  }
}
