package com.glebnik.game;

import android.app.Activity;
import android.content.ContentResolver;
import android.content.ContentValues;
import android.content.Intent;
import android.content.pm.PackageManager;
import android.net.Uri;
import android.os.Build;
import android.os.Environment;
import android.provider.MediaStore;
import android.util.Log;
import androidx.core.content.FileProvider;
import java.io.File;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.Files;
import java.text.SimpleDateFormat;
import java.util.Date;
import java.util.Locale;

/**
 * The device services the game calls (src/platform/android/android_helper.cpp). The game calls
 * from its own thread and expects a quick return: anything that shows a screen is posted to the
 * UI thread, anything slow runs on a worker, and results come back through GameJniInterface.
 *
 * <p>The activity calls {@link #init} once it has loaded the game's library and forwards its
 * onActivityResult to {@link #onActivityResult}.
 */
public final class AndroidJniInterface {
  private static final String TAG = "GLEBNIK";
  private static final int REQUEST_PHOTO = 4711;

  private static Activity activity;
  private static String fileProviderAuthority;
  private static String moreAppsUrl;
  private static ResourcePacks packs;
  private static File pendingPhoto;

  private AndroidJniInterface() {}

  /**
   * Called by the activity after System.loadLibrary, with addresses from the app's deployment
   * resources. The authority is the app's FileProvider (for the camera's output file and
   * shared images); packBaseUrl is where resource packs are downloaded from; moreApps is the
   * store page of the maker's apps, to which the language is added ("&hl=…").
   */
  public static void init(Activity host, String authority, String packBaseUrl, String moreApps) {
    activity = host;
    fileProviderAuthority = authority;
    moreAppsUrl = moreApps;
    packs = new ResourcePacks(host, packBaseUrl);
  }

  // ---- generic calls ----

  public static void handleJniCall(String command) {
    if ("openCamera".equals(command)) {
      activity.runOnUiThread(AndroidJniInterface::startCamera);
    } else if ("prepareResources".equals(command)) {
      packs.prepare();
    } else {
      Log.w(TAG, "unknown command " + command);
    }
  }

  public static boolean handleBoolJniCall(String command) {
    if ("hasCamera".equals(command)) {
      PackageManager pm = activity.getPackageManager();
      return pm.hasSystemFeature(PackageManager.FEATURE_CAMERA_ANY)
          && new Intent(MediaStore.ACTION_IMAGE_CAPTURE).resolveActivity(pm) != null;
    }
    Log.w(TAG, "unknown question " + command);
    return false;
  }

  // ---- other apps ----

  public static boolean canOpenApp(String appId) {
    try {
      activity.getPackageManager().getPackageInfo(appId, 0);
      return true;
    } catch (PackageManager.NameNotFoundException e) {
      return false;
    }
  }

  public static void openApp(String appId) {
    Intent launch = activity.getPackageManager().getLaunchIntentForPackage(appId);
    if (launch == null) {
      Log.w(TAG, "cannot launch " + appId);
      return;
    }
    launch.addFlags(Intent.FLAG_ACTIVITY_NEW_TASK);
    activity.runOnUiThread(() -> activity.startActivity(launch));
  }

  public static void showMoreApps(String lang) {
    String url = moreAppsUrl + (moreAppsUrl.contains("?") ? "&hl=" : "?hl=") + storeLanguage(lang);
    activity.runOnUiThread(() -> viewUrl(url));
  }

  // ---- photos ----

  private static void startCamera() {
    try {
      pendingPhoto = File.createTempFile("photo", ".jpg", activity.getCacheDir());
      Uri output = FileProvider.getUriForFile(activity, fileProviderAuthority, pendingPhoto);
      Intent capture = new Intent(MediaStore.ACTION_IMAGE_CAPTURE);
      capture.putExtra(MediaStore.EXTRA_OUTPUT, output);
      capture.addFlags(Intent.FLAG_GRANT_WRITE_URI_PERMISSION);
      activity.startActivityForResult(capture, REQUEST_PHOTO);
    } catch (IOException | RuntimeException e) {
      Log.e(TAG, "camera not started", e);
    }
  }

  /** Forwarded from the activity; true when the result was the camera's. */
  public static boolean onActivityResult(int requestCode, int resultCode) {
    if (requestCode != REQUEST_PHOTO) return false;
    File photo = pendingPhoto;
    pendingPhoto = null;
    if (photo == null) return true;
    if (resultCode != Activity.RESULT_OK) {
      photo.delete();
      return true;
    }
    new Thread(() -> deliverPhoto(photo), "photo").start();
    return true;
  }

  private static void deliverPhoto(File photo) {
    try {
      byte[] bytes = Files.readAllBytes(photo.toPath());
      GameJniInterface.handleAndroidPhoto(bytes, bytes.length);
    } catch (IOException e) {
      Log.e(TAG, "photo not readable", e);
    } finally {
      photo.delete();
    }
  }

  public static void saveImageToGallery(byte[] image, int length) {
    new Thread(() -> insertIntoGallery(image, length), "gallery").start();
  }

  // Saved as pending and published only once complete, so the gallery never lists half a file.
  private static void insertIntoGallery(byte[] image, int length) {
    ContentResolver resolver = activity.getContentResolver();
    ContentValues values = new ContentValues();
    String stamp = new SimpleDateFormat("yyyyMMdd-HHmmss-SSS", Locale.ROOT).format(new Date());
    values.put(MediaStore.MediaColumns.DISPLAY_NAME, "GLEBNIK-" + stamp + ".png");
    values.put(MediaStore.MediaColumns.MIME_TYPE, "image/png");
    if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.Q) {
      values.put(MediaStore.MediaColumns.RELATIVE_PATH, Environment.DIRECTORY_PICTURES + "/GLEBNIK");
      values.put(MediaStore.MediaColumns.IS_PENDING, 1);
    }
    Uri item = resolver.insert(MediaStore.Images.Media.EXTERNAL_CONTENT_URI, values);
    if (item == null) {
      Log.w(TAG, "gallery refused the picture");
      return;
    }
    try (OutputStream out = resolver.openOutputStream(item)) {
      out.write(image, 0, Math.min(length, image.length));
    } catch (IOException | RuntimeException e) {
      Log.e(TAG, "picture not saved", e);
      resolver.delete(item, null, null);
      return;
    }
    if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.Q) {
      values.clear();
      values.put(MediaStore.MediaColumns.IS_PENDING, 0);
      resolver.update(item, values, null, null);
    }
  }

  public static void shareImage(String path, String text) {
    activity.runOnUiThread(() -> {
      try {
        Uri file = FileProvider.getUriForFile(activity, fileProviderAuthority, new File(path));
        Intent send = new Intent(Intent.ACTION_SEND);
        send.setType("image/png");
        send.putExtra(Intent.EXTRA_STREAM, file);
        send.putExtra(Intent.EXTRA_TEXT, text);
        send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
        activity.startActivity(Intent.createChooser(send, null));
      } catch (RuntimeException e) {
        Log.e(TAG, "share sheet not shown", e);
      }
    });
  }

  // ---- parental gate ----

  /** With a url the gate opens it when passed; without one the game hears the outcome. */
  public static void showParentControl(String url, String lang) {
    activity.runOnUiThread(() -> new ParentalGate(activity, passed -> {
      if (url != null) {
        if (passed) viewUrl(url);
      } else {
        GameJniInterface.nativeParentControlCallback(passed);
      }
    }).show());
  }

  // ---- web and mail addresses ----

  /**
   * A web or mail address the game opens (its info page, the privacy policy), already checked
   * by the game: only http, https and mailto, no control characters.
   */
  public static void openUrl(String url) {
    activity.runOnUiThread(() -> viewUrl(url));
  }

  // ---- resource packs ----

  public static void loadLang(String lang) {
    packs.load(lang);
  }

  public static void loadCharacter(String name) {
    packs.load(name);
  }

  // ---- helpers ----

  // On the UI thread.
  private static void viewUrl(String url) {
    try {
      Intent view = new Intent(Intent.ACTION_VIEW, Uri.parse(url));
      view.addFlags(Intent.FLAG_ACTIVITY_NEW_TASK);
      activity.startActivity(view);
    } catch (RuntimeException e) {
      Log.e(TAG, "cannot open " + url, e);
    }
  }

  // The game's codes are its flags; the store wants language tags.
  static String storeLanguage(String code) {
    switch (code == null ? "" : code) {
      case "BR": return "pt-BR";
      case "PT": return "pt-PT";
      case "CH": return "zh";
      case "SP": return "es";
      case "UA": return "uk";
      case "JP": return "ja";
      case "KR": return "ko";
      case "SE": return "sv";
      case "": return "en";
      default: return code.toLowerCase(Locale.ROOT);
    }
  }
}
