package com.glebnik.game;

import java.io.BufferedInputStream;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Unpacks a plain ustar archive (as the game's build writes resource packs): regular files and
 * folders only, names of up to 255 bytes through the prefix field. Every header's checksum is
 * checked, and an entry of another kind (links, devices, extended headers), a name that leaves
 * the folder or a file cut short fails the whole unpack.
 */
final class TarReader {
  private static final int BLOCK = 512;

  private TarReader() {}

  static void unpack(Path archive, Path into) throws IOException {
    Path base = into.toAbsolutePath().normalize();
    int entries = 0;
    try (InputStream in = new BufferedInputStream(new FileInputStream(archive.toFile()))) {
      byte[] header = new byte[BLOCK];
      while (true) {
        if (!readBlock(in, header)) throw new IOException("archive cut short before its end");
        if (allZero(header)) break;
        checkSum(header);
        String name = text(header, 0, 100);
        String prefix = text(header, 345, 155);
        if (!prefix.isEmpty()) name = prefix + "/" + name;
        long size = octal(header, 124, 12);
        char type = (char) header[156];
        Path target = base.resolve(name).normalize();
        if (name.isEmpty() || name.startsWith("/") || !target.startsWith(base)
            || target.equals(base)) {
          throw new IOException("entry outside the pack: " + name);
        }
        ++entries;
        if (type == '5') {
          Files.createDirectories(target);
        } else if (type == '0' || type == '\0') {
          Files.createDirectories(target.getParent());
          try (OutputStream out = new FileOutputStream(target.toFile())) {
            copy(in, out, size);
          }
          skip(in, (BLOCK - size % BLOCK) % BLOCK);
        } else {
          throw new IOException("entry of a kind a pack never holds: " + name + " (" + type + ")");
        }
      }
    }
    if (entries == 0) throw new IOException("empty pack");
  }

  // Plain read loops: the newer stream helpers are missing on older phones.
  private static boolean readBlock(InputStream in, byte[] block) throws IOException {
    int got = 0;
    while (got < BLOCK) {
      int n = in.read(block, got, BLOCK - got);
      if (n < 0) break;
      got += n;
    }
    if (got == 0) return false;
    if (got < BLOCK) throw new IOException("archive cut short");
    return true;
  }

  private static boolean allZero(byte[] block) {
    for (byte b : block) {
      if (b != 0) return false;
    }
    return true;
  }

  // The sum of the header's bytes, its checksum field counted as blanks.
  private static void checkSum(byte[] header) throws IOException {
    long sum = 0;
    for (int i = 0; i < BLOCK; ++i) sum += (i >= 148 && i < 156) ? ' ' : (header[i] & 0xff);
    if (sum != octal(header, 148, 8)) throw new IOException("corrupt archive header");
  }

  private static String text(byte[] header, int from, int length) {
    int end = from;
    while (end < from + length && header[end] != 0) ++end;
    return new String(header, from, end - from, StandardCharsets.UTF_8);
  }

  private static long octal(byte[] header, int from, int length) throws IOException {
    long value = 0;
    boolean digits = false;
    for (int i = from; i < from + length; ++i) {
      byte b = header[i];
      if (b == 0 || b == ' ') {
        if (digits) break;
        continue;
      }
      if (b < '0' || b > '7') throw new IOException("corrupt archive header");
      value = value * 8 + (b - '0');
      digits = true;
    }
    if (!digits) throw new IOException("corrupt archive header");
    return value;
  }

  private static void copy(InputStream in, OutputStream out, long size) throws IOException {
    byte[] buffer = new byte[64 * 1024];
    while (size > 0) {
      int n = in.read(buffer, 0, (int) Math.min(buffer.length, size));
      if (n < 0) throw new IOException("archive cut short");
      out.write(buffer, 0, n);
      size -= n;
    }
  }

  private static void skip(InputStream in, long count) throws IOException {
    byte[] padding = new byte[BLOCK];
    while (count > 0) {
      int n = in.read(padding, 0, (int) Math.min(padding.length, count));
      if (n < 0) throw new IOException("archive cut short");
      count -= n;
    }
  }
}
