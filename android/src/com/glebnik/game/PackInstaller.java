package com.glebnik.game;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.URL;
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
import javax.xml.parsers.DocumentBuilderFactory;
import javax.xml.parsers.ParserConfigurationException;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;
import org.xml.sax.SAXException;

/**
 * Downloads a resource pack as the game's build makes them — "Packs.xml" under the base address
 * lists each pack's archive file (a plain ustar archive), size and SHA-256 — checks it and
 * unpacks it into root/NAME. Plain Java, so it runs off the device too.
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
  private static final int MAX_INDEX = 1 << 20;
  private static final Pattern FILE_NAME = Pattern.compile("[A-Za-z0-9_-]{1,64}\\.tar");
  private static final Pattern SHA256 = Pattern.compile("[0-9a-f]{64}");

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
    Entry listed = listing(pack);

    Path archive = Files.createTempFile(root.toPath(), "." + pack + ".download-", ".tar");
    Path partial = null;
    try {
      String actual;
      try (OutputStream out = new FileOutputStream(archive.toFile())) {
        actual = download(listed.file, out, progress, listed.size);
      }
      if (Files.size(archive) != listed.size || !actual.equals(listed.sha256)) {
        throw new IOException("pack " + pack + " has a wrong size or hash");
      }
      partial = Files.createTempDirectory(root.toPath(), "." + pack + ".partial-");
      TarReader.unpack(archive, partial);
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

  private static final class Entry {
    String file;
    long size;
    String sha256;
  }

  // The pack's line of Packs.xml: <Pack name=… file=… size=… sha256=…/>.
  private Entry listing(String pack) throws IOException {
    ByteArrayOutputStream index = new ByteArrayOutputStream();
    download("Packs.xml", index, null, MAX_INDEX);
    Element list;
    try {
      DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
      // The index is outside input: no DTDs, no entities from elsewhere.
      factory.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
      factory.setExpandEntityReferences(false);
      list = factory.newDocumentBuilder()
          .parse(new java.io.ByteArrayInputStream(index.toByteArray())).getDocumentElement();
    } catch (ParserConfigurationException | SAXException e) {
      throw new IOException("Packs.xml is not readable: " + e.getMessage());
    }
    NodeList packs = list.getElementsByTagName("Pack");
    for (int i = 0; i < packs.getLength(); ++i) {
      Element item = (Element) packs.item(i);
      if (!pack.equals(item.getAttribute("name"))) continue;
      Entry entry = new Entry();
      entry.file = item.getAttribute("file");
      entry.sha256 = item.getAttribute("sha256").toLowerCase(Locale.ROOT);
      try {
        entry.size = Long.parseLong(item.getAttribute("size"));
      } catch (NumberFormatException e) {
        entry.size = -1;
      }
      if (!FILE_NAME.matcher(entry.file).matches() || !SHA256.matcher(entry.sha256).matches()
          || entry.size < 0) {
        throw new IOException("Packs.xml lists pack " + pack + " badly");
      }
      return entry;
    }
    throw new IOException("Packs.xml has no pack " + pack);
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
