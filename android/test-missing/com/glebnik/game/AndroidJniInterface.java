package com.glebnik.game;

/**
 * A Java side that lacks most of the contract and has one method with the wrong signature,
 * for the tests of the game's "Can't find JNI method".
 */
public final class AndroidJniInterface {
  private AndroidJniInterface() {}

  public static void openApp(String appId) {}

  /** The game calls "(Ljava/lang/String;)Z"; this one answers nothing. */
  public static void canOpenApp(String appId) {}
}
