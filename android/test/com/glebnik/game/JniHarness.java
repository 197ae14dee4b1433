package com.glebnik.game;

import java.io.File;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;

/**
 * What the JNI tests do on the Java side: load the game's library the way an application does,
 * and call the game's natives from Java threads of their own.
 */
public final class JniHarness {
  private JniHarness() {}

  /** System.load from a class of the application, so the natives bind to its class loader. */
  public static void loadLibrary(String path) {
    System.load(path);
  }

  /** A loader that sees only the classes of these folders (File.pathSeparator between). */
  public static ClassLoader loaderFor(String dirs) throws MalformedURLException {
    List<URL> urls = new ArrayList<>();
    for (String dir : dirs.split(File.pathSeparator)) urls.add(new File(dir).toURI().toURL());
    return new URLClassLoader(urls.toArray(new URL[0]), ClassLoader.getPlatformClassLoader());
  }

  private interface Work {
    void run(int thread) throws Exception;
  }

  // Starts the threads together at a barrier and joins them; a failure in any is rethrown.
  private static void onThreads(int count, Work work) throws Exception {
    CyclicBarrier start = new CyclicBarrier(count);
    List<Thread> threads = new ArrayList<>();
    Exception[] failure = new Exception[1];
    for (int t = 0; t < count; ++t) {
      final int index = t;
      Thread thread = new Thread(() -> {
        try {
          start.await();
          work.run(index);
        } catch (Exception e) {
          synchronized (failure) {
            failure[0] = e;
          }
        }
      }, "java-" + t);
      threads.add(thread);
      thread.start();
    }
    for (Thread thread : threads) thread.join();
    if (failure[0] != null) throw failure[0];
  }

  /**
   * From each of `threads` threads: a photo whose bytes are {thread, i, i+1, ...} (length
   * 3 + thread, the last byte outside the given length), then overwritten at once; progress
   * thread / 10; status thread % 3; and the start-up notice.
   */
  public static void callbacksFromThreads(int threads) throws Exception {
    onThreads(threads, t -> {
      byte[] photo = new byte[4 + t];
      for (int i = 0; i < photo.length; ++i) photo[i] = (byte) (t * 16 + i);
      GameJniInterface.handleAndroidPhoto(photo, photo.length - 1);
      java.util.Arrays.fill(photo, (byte) 0x55);  // the game must have its own copy by now
      GameJniInterface.nativeObbLoadingProgress(t / 10f);
      GameJniInterface.nativeObbLoadingCompleted(t % 3);
      GameJniInterface.nativeNotifyInitComplete();
    });
  }

  public static void photo(byte[] bytes, int length) {
    GameJniInterface.handleAndroidPhoto(bytes, length);
  }

  /** The gate outcome, from a thread of its own as a dialog's would be. */
  public static void gateOutcome(boolean passed) throws Exception {
    onThreads(1, t -> GameJniInterface.nativeParentControlCallback(passed));
  }

  private static CyclicBarrier raceStart;
  private static Thread[] racers;
  private static String[] raceAnswers;

  /**
   * Starts `threads` threads that will look the key up, again and again, as soon as one more
   * party (the game's thread, through {@link #joinRace}) reaches the start with them. Each
   * answers its first text, or "changed to X" if a later lookup gave another.
   */
  public static void prepareRace(String key, int threads) {
    raceStart = new CyclicBarrier(threads + 1);
    racers = new Thread[threads];
    raceAnswers = new String[threads];
    for (int t = 0; t < threads; ++t) {
      final int index = t;
      racers[t] = new Thread(() -> {
        try {
          raceStart.await();
          // Many lookups, so that some land while another thread may still be making the table.
          String first = GameJniInterface.nativeGetLocalizableString(key);
          for (int i = 0; i < 50; ++i) {
            String again = GameJniInterface.nativeGetLocalizableString(key);
            if (!again.equals(first)) first = "changed to " + again;
          }
          raceAnswers[index] = first;
        } catch (Exception e) {
          raceAnswers[index] = "failed: " + e;
        }
      }, "racer-" + t);
      racers[t].start();
    }
  }

  public static void joinRace() throws Exception {
    raceStart.await();
  }

  /** The racers' answers in thread order, once all have finished. */
  public static String[] raceAnswers() throws InterruptedException {
    for (Thread racer : racers) racer.join();
    return raceAnswers;
  }

  public static String lookUp(String key) {
    return GameJniInterface.nativeGetLocalizableString(key);
  }

  /** How many live threads the VM knows by this name. */
  public static int liveThreads(String name) {
    int count = 0;
    for (Thread thread : Thread.getAllStackTraces().keySet()) {
      if (thread.getName().equals(name) && thread.isAlive()) ++count;
    }
    return count;
  }

  /** Each path from a thread of its own, one after the other. */
  public static void addPaths(String[] paths) throws Exception {
    for (String path : paths) onThreads(1, t -> GameJniInterface.nativeAddAdditionalResPath(path));
  }
}
