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
import java.util.List;
import java.util.Locale;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;

/**
 * The tests' side of resource packs: makes packs, serves them over loopback HTTP (with a way
 * to cut a download short) and runs the device's PackInstaller against them.
 */
public final class PackServer {
  private static HttpServer server;
  private static Path served;

  private PackServer() {}

  /** Writes NAME.zip of entries ("path=contents") and NAME.zip.sha256 (of `hashOf` bytes). */
  public static void makePack(String dir, String name, String[] entries, boolean wrongHash,
      int keepBytes) throws Exception {
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    try (ZipOutputStream zip = new ZipOutputStream(bytes)) {
      for (String entry : entries) {
        int eq = entry.indexOf('=');
        zip.putNextEntry(new ZipEntry(entry.substring(0, eq)));
        zip.write(entry.substring(eq + 1).getBytes(StandardCharsets.UTF_8));
        zip.closeEntry();
      }
    }
    byte[] archive = bytes.toByteArray();
    if (keepBytes >= 0) archive = java.util.Arrays.copyOf(archive, keepBytes);
    byte[] hashed = wrongHash ? "something else".getBytes(StandardCharsets.UTF_8) : archive;
    StringBuilder hex = new StringBuilder();
    for (byte b : MessageDigest.getInstance("SHA-256").digest(hashed)) {
      hex.append(String.format(Locale.ROOT, "%02x", b));
    }
    Files.write(Paths.get(dir, name + ".zip"), archive);
    Files.write(Paths.get(dir, name + ".zip.sha256"),
        (hex + "  " + name + ".zip\n").getBytes(StandardCharsets.US_ASCII));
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
    boolean cut = under && path.endsWith(".zip");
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
