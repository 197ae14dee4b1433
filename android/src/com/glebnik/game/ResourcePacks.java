package com.glebnik.game;

import android.app.Activity;
import android.content.Context;
import android.content.pm.PackageManager;
import android.os.storage.OnObbStateChangeListener;
import android.os.storage.StorageManager;
import android.util.Log;
import java.io.File;
import java.io.IOException;
import java.util.HashSet;
import java.util.Set;

/**
 * Resources delivered apart from the application package: the main expansion file (mounted at
 * start-up) and packs loaded on demand (a language's narration, a character).
 *
 * <p>A pack already unpacked answers status 0 at once; otherwise it is downloaded and installed
 * on a worker thread by {@link PackInstaller}, with progress, and answers 2 or 1. Either way its
 * folder is added to the game's search paths before the status is reported, so the game can use
 * the files as soon as it hears of them.
 */
final class ResourcePacks {
  private static final String TAG = "GLEBNIK";
  private static final int STATUS_PRESENT = 0;
  private static final int STATUS_FAILED = 1;
  private static final int STATUS_LOADED = 2;

  private final Activity activity;
  private final PackInstaller installer;
  private final Set<String> loading = new HashSet<>();
  private final Set<String> added = new HashSet<>();

  ResourcePacks(Activity activity, String baseUrl) {
    this.activity = activity;
    this.installer = new PackInstaller(baseUrl, new File(activity.getFilesDir(), "packs"));
  }

  /** Mounts the main expansion file when the package has one; then reports start-up done. */
  void prepare() {
    File obb = mainExpansionFile();
    if (obb == null || !obb.isFile()) {
      GameJniInterface.nativeNotifyInitComplete();
      return;
    }
    StorageManager storage = (StorageManager) activity.getSystemService(Context.STORAGE_SERVICE);
    String raw = obb.getAbsolutePath();
    if (storage.isObbMounted(raw)) {
      mounted(storage.getMountedObbPath(raw));
      return;
    }
    boolean started = storage.mountObb(raw, null, new OnObbStateChangeListener() {
      @Override
      public void onObbStateChange(String path, int state) {
        if (state == MOUNTED || state == ERROR_ALREADY_MOUNTED) {
          mounted(storage.getMountedObbPath(raw));
        } else {
          Log.w(TAG, "expansion file not mounted, state " + state);
          GameJniInterface.nativeNotifyInitComplete();
        }
      }
    });
    if (!started) GameJniInterface.nativeNotifyInitComplete();
  }

  private void mounted(String path) {
    if (path != null) GameJniInterface.nativeAddAdditionalResPath(path);
    GameJniInterface.nativeNotifyInitComplete();
  }

  // Each folder once: every search path costs the game a look on each file it resolves.
  private void addPath(File folder) {
    synchronized (added) {
      if (!added.add(folder.getAbsolutePath())) return;
    }
    GameJniInterface.nativeAddAdditionalResPath(folder.getAbsolutePath());
  }

  private File mainExpansionFile() {
    try {
      int version = activity.getPackageManager()
          .getPackageInfo(activity.getPackageName(), 0).versionCode;
      return new File(activity.getObbDir(),
          "main." + version + "." + activity.getPackageName() + ".obb");
    } catch (PackageManager.NameNotFoundException e) {
      return null;
    }
  }

  /** A second request for a pack that is still loading is dropped; the first one answers. */
  void load(String pack) {
    File present = installer.installed(pack);
    if (present != null) {
      addPath(present);
      GameJniInterface.nativeObbLoadingCompleted(STATUS_PRESENT);
      return;
    }
    synchronized (loading) {
      if (!loading.add(pack)) return;
    }
    new Thread(() -> {
      int status = STATUS_FAILED;
      try {
        File folder = installer.install(pack, GameJniInterface::nativeObbLoadingProgress);
        addPath(folder);
        status = STATUS_LOADED;
      } catch (IOException | RuntimeException e) {
        Log.e(TAG, "pack " + pack + " not loaded", e);
      } finally {
        synchronized (loading) {
          loading.remove(pack);
        }
        GameJniInterface.nativeObbLoadingCompleted(status);
      }
    }, "pack-" + pack).start();
  }
}
