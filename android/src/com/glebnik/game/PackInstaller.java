package com.glebnik.game;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Comparator;
import java.util.Locale;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;

/**
 * Downloads a resource pack ("NAME.zip" beside "NAME.zip.sha256" under the base address),
 * checks its SHA-256 and unpacks it into root/NAME. Plain Java, so it runs off the device too.
 *
 * <p>The archive streams to a hidden file beside the packs while its hash is computed, so a
 * large pack never sits in memory. It is unpacked into a hidden folder and renamed into place
 * only when complete: root/NAME either does not exist or holds the whole pack. An interrupted
 * or corrupt download, a wrong hash, or an entry that would land outside the pack's folder
 * fails the install and leaves nothing behind; what a killed install left is removed by the
 * next install of that pack.
 */
final class PackInstaller {
  interface Progress {
    void at(float fraction);
  }

  private static final Pattern PACK_NAME = Pattern.compile("[A-Za-z0-9_-]{1,64}");
  private static final int TIMEOUT_MS = 20000;
  private static final int MAX_HASH_FILE = 4096;

  private final String baseUrl;
  private final File root;

  PackInstaller(String baseUrl, File root) {
    this.baseUrl = baseUrl.endsWith("/") ? baseUrl : baseUrl + "/";
    this.root = root;
  }

  /** The pack's folder if it is installed, else null. */
  File installed(String pack) {
    if (!PACK_NAME.matcher(pack).matches()) return null;
    File folder = new File(root, pack);
    return folder.isDirectory() ? folder : null;
  }

  File install(String pack, Progress progress) throws IOException {
    if (!PACK_NAME.matcher(pack).matches()) throw new IOException("bad pack name " + pack);
    Files.createDirectories(root.toPath());
    removeLeftovers(pack);

    ByteArrayOutputStream hashFile = new ByteArrayOutputStream();
    download(pack + ".zip.sha256", hashFile, null, MAX_HASH_FILE);
    String expected = new String(hashFile.toByteArray(), StandardCharsets.US_ASCII)
        .trim().split("\\s+")[0].toLowerCase(Locale.ROOT);

    Path archive = Files.createTempFile(root.toPath(), "." + pack + ".download-", ".zip");
    Path partial = null;
    try {
      String actual;
      try (OutputStream out = new FileOutputStream(archive.toFile())) {
        actual = download(pack + ".zip", out, progress, Long.MAX_VALUE);
      }
      if (!actual.equals(expected)) throw new IOException("pack " + pack + " has a wrong hash");
      partial = Files.createTempDirectory(root.toPath(), "." + pack + ".partial-");
      unpack(archive, partial);
      Path target = root.toPath().resolve(pack);
      Files.move(partial, target, StandardCopyOption.ATOMIC_MOVE);
      return target.toFile();
    } catch (IOException | RuntimeException e) {
      if (partial != null) removeTree(partial);
      throw e;
    } finally {
      Files.deleteIfExists(archive);
    }
  }

  // Streams the body into out and answers its SHA-256 in hex. More than `limit` bytes, or fewer
  // than the announced length, fail.
  private String download(String name, OutputStream out, Progress progress, long limit)
      throws IOException {
    HttpURLConnection http = (HttpURLConnection) new URL(baseUrl + name).openConnection();
    http.setConnectTimeout(TIMEOUT_MS);
    http.setReadTimeout(TIMEOUT_MS);
    try {
      int code = http.getResponseCode();
      if (code != 200) throw new IOException(name + ": HTTP " + code);
      long total = http.getContentLengthLong();
      MessageDigest digest = sha256();
      byte[] buffer = new byte[64 * 1024];
      long received = 0;
      try (InputStream in = http.getInputStream()) {
        for (int n; (n = in.read(buffer)) > 0; ) {
          received += n;
          if (received > limit) throw new IOException(name + ": too large");
          out.write(buffer, 0, n);
          digest.update(buffer, 0, n);
          if (progress != null && total > 0) progress.at(Math.min(1f, received / (float) total));
        }
      }
      if (total >= 0 && received != total) throw new IOException(name + ": cut short");
      return hex(digest.digest());
    } finally {
      http.disconnect();
    }
  }

  private static void unpack(Path archive, Path into) throws IOException {
    Path base = into.toAbsolutePath().normalize();
    int entries = 0;
    try (ZipInputStream zip = new ZipInputStream(new FileInputStream(archive.toFile()))) {
      for (ZipEntry entry; (entry = zip.getNextEntry()) != null; ) {
        Path target = base.resolve(entry.getName()).normalize();
        if (!target.startsWith(base) || target.equals(base)) {
          throw new IOException("entry outside the pack: " + entry.getName());
        }
        ++entries;
        if (entry.isDirectory()) {
          Files.createDirectories(target);
          continue;
        }
        Files.createDirectories(target.getParent());
        try (OutputStream out = new FileOutputStream(target.toFile())) {
          zip.transferTo(out);
        }
      }
    }
    if (entries == 0) throw new IOException("empty or unreadable pack");
  }

  // Hidden downloads and folders of this pack that an install killed half-way left behind.
  private void removeLeftovers(String pack) throws IOException {
    try (DirectoryStream<Path> leftovers =
        Files.newDirectoryStream(root.toPath(), "." + pack + ".{download,partial}-*")) {
      for (Path leftover : leftovers) removeTree(leftover);
    }
  }

  private static MessageDigest sha256() {
    try {
      return MessageDigest.getInstance("SHA-256");
    } catch (NoSuchAlgorithmException e) {
      throw new IllegalStateException(e);
    }
  }

  private static String hex(byte[] bytes) {
    StringBuilder hex = new StringBuilder();
    for (byte b : bytes) hex.append(String.format(Locale.ROOT, "%02x", b));
    return hex.toString();
  }

  private static void removeTree(Path path) {
    try (Stream<Path> paths = Files.walk(path)) {
      paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
    } catch (IOException ignored) {
      // Best effort: a hidden leftover is skipped by installed() and removed next time.
    }
  }
}
