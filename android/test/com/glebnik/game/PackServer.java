package com.glebnik.game;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;

/**
 * The tests' side of resource packs: makes packs, serves them over loopback HTTP (with a way
 * to cut a download short) and runs the device's PackInstaller against them.
 */
public final class PackServer {
  private static HttpServer server;
  private static Path served;

  private PackServer() {}

  /**
   * Writes NAME.tar, a ustar archive of the entries, and a Packs.xml that lists it alone.
   * Entries: "path=contents" a file, "path/" a folder, "@path" a symbolic link, "!path=contents"
   * a file whose header checksum is wrong. wrongHash lists another hash; keepBytes >= 0 cuts
   * the archive (and its listed size) to that many bytes.
   */
  public static void makePack(String dir, String name, String[] entries, boolean wrongHash,
      int keepBytes) throws Exception {
    ByteArrayOutputStream tar = new ByteArrayOutputStream();
    for (String entry : entries) {
      boolean badSum = entry.startsWith("!");
      if (badSum) entry = entry.substring(1);
      if (entry.startsWith("@")) {
        tar.write(header(entry.substring(1), 0, '2', false));
      } else if (entry.endsWith("/")) {
        tar.write(header(entry, 0, '5', false));
      } else {
        int eq = entry.indexOf('=');
        byte[] body = entry.substring(eq + 1).getBytes(StandardCharsets.UTF_8);
        tar.write(header(entry.substring(0, eq), body.length, '0', badSum));
        tar.write(body);
        tar.write(new byte[(512 - body.length % 512) % 512]);
      }
    }
    tar.write(new byte[1024]);
    byte[] archive = tar.toByteArray();
    if (keepBytes >= 0) archive = Arrays.copyOf(archive, keepBytes);
    byte[] hashed = wrongHash ? "something else".getBytes(StandardCharsets.UTF_8) : archive;
    StringBuilder hex = new StringBuilder();
    for (byte b : MessageDigest.getInstance("SHA-256").digest(hashed)) {
      hex.append(String.format(Locale.ROOT, "%02x", b));
    }
    Files.write(Paths.get(dir, name + ".tar"), archive);
    String index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Packs>\n  <Pack name=\"" + name
        + "\" kind=\"lang\" file=\"" + name + ".tar\" size=\"" + archive.length
        + "\" sha256=\"" + hex + "\"/>\n</Packs>\n";
    Files.write(Paths.get(dir, "Packs.xml"), index.getBytes(StandardCharsets.UTF_8));
  }

  private static byte[] header(String path, int size, char type, boolean badSum) {
    byte[] h = new byte[512];
    if (path.length() > 100) {  // ustar: the folders go to the prefix field
      int cut = path.lastIndexOf('/', 155);
      put(h, 345, path.substring(0, cut));
      path = path.substring(cut + 1);
    }
    put(h, 0, path);
    put(h, 100, type == '5' ? "0000755" : "0000644");
    put(h, 108, "0000000");
    put(h, 116, "0000000");
    put(h, 124, String.format(Locale.ROOT, "%011o", size));
    put(h, 136, "00000000000");
    h[156] = (byte) type;
    if (type == '2') put(h, 157, "/etc/passwd");
    put(h, 257, "ustar");
    put(h, 263, "00");
    for (int i = 148; i < 156; ++i) h[i] = ' ';
    long sum = 0;
    for (byte b : h) sum += b & 0xff;
    put(h, 148, String.format(Locale.ROOT, "%06o", sum + (badSum ? 1 : 0)));
    h[154] = 0;
    return h;
  }

  private static void put(byte[] h, int at, String text) {
    byte[] bytes = text.getBytes(StandardCharsets.UTF_8);
    System.arraycopy(bytes, 0, h, at, bytes.length);
  }

  /**
   * Serves the files of dir at http://127.0.0.1:PORT/; under /cut/ the same archives announce
   * their whole length but stop half-way. Returns the base address.
   */
  public static String start(String dir) throws IOException {
    served = Paths.get(dir);
    server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
    server.createContext("/", PackServer::answer);
    server.start();
    return "http://127.0.0.1:" + server.getAddress().getPort() + "/";
  }

  public static void stop() {
    if (server != null) server.stop(0);
    server = null;
  }

  private static void answer(HttpExchange exchange) throws IOException {
    String path = exchange.getRequestURI().getPath();
    boolean under = path.startsWith("/cut/");
    boolean cut = under && path.endsWith(".tar");
    Path file = served.resolve(path.substring(under ? 5 : 1)).normalize();
    if (!file.startsWith(served) || !Files.isRegularFile(file)) {
      exchange.sendResponseHeaders(404, -1);
      exchange.close();
      return;
    }
    byte[] body = Files.readAllBytes(file);
    exchange.sendResponseHeaders(200, body.length);
    try (OutputStream out = exchange.getResponseBody()) {
      out.write(body, 0, cut ? body.length / 2 : body.length);
      if (cut) {
        out.flush();
        throw new IOException("cut short on purpose");
      }
    }
  }

  /**
   * Installs the pack into root from base; "ok FOLDER" or "failed MESSAGE", then the progress
   * values seen, one per line.
   */
  public static String install(String base, String root, String pack) {
    List<Float> progress = new ArrayList<>();
    PackInstaller installer = new PackInstaller(base, Paths.get(root).toFile());
    StringBuilder result = new StringBuilder();
    try {
      String folder = installer.install(pack, progress::add).getPath();
      result.append("ok ").append(folder);
    } catch (IOException | RuntimeException e) {
      result.append("failed ").append(e.getMessage());
    }
    for (float p : progress) result.append('\n').append(p);
    return result.toString();
  }

  /** What installed() answers for the pack: its folder, or "null". */
  public static String installed(String root, String pack) {
    java.io.File folder = new PackInstaller("http://unused/", Paths.get(root).toFile())
        .installed(pack);
    return folder == null ? "null" : folder.getPath();
  }
}
