// The WAV writer: the header it completes, 8-bit conversion, its errors, and the atomic
// replacement of the target file.
#include "audio/wav_out_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "raised_message.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"
#include "wav_contents.h"

using namespace wav_bytes;
using testing_support::readFile;

namespace {

// A short write, an unwritable header, a failed close and a failed rename share this one text, so
// the message does not tell which step failed.
const char* const kWriteError = "Error while writing to a wav file.";

// Lists names at the top level only, folders included. The iteration order is unspecified, so
// comparing the result directly works for a single entry; a test that expects several would have
// to sort them.
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The values are all different, so a lost, repeated or swapped sample shows up. They fit a short
// up to a count of 1373; a thousand run from -18000 to 18963.
std::vector<short> ramp(int count) {
  std::vector<short> values(count);
  for (int i = 0; i < count; ++i)
    values[i] = short(i * 37 - 18000);
  return values;
}

TEST(WavOutFile, CompletesTheHeaderOfThousandStereoSamples) {
  testing_support::TempDir dir;
  const std::string path = dir.file("out.wav");
  const std::vector<short> values = ramp(1000);
  {
    // The writer takes rate, bits, channels, while wav16() below takes channels, rate. The count
    // given to write() is in samples, not stereo pairs, and the second call has to continue where
    // the first stopped.
    WavOutFile out(path.c_str(), 22050, 16, 2);
    out.write(values.data(), 600);
    out.write(values.data() + 600, 400);
  }  // destroying the writer completes the header
  const std::string bytes = readFile(path);
  // 44 header bytes plus 1000 samples of two bytes. A shorter file must stop the test here,
  // because substr() throws when it starts past the end.
  ASSERT_EQ(bytes.size(), 44u + 2000u);
  EXPECT_EQ(bytes.substr(0, 44), wav16(2, 22050, values).substr(0, 44));
  // The RIFF length leaves out its own eight bytes of tag and length: 2044 - 8 = 2036. The literal
  // numbers here and below check the header without relying on wav16().
  EXPECT_EQ(bytes.substr(4, 4), u32(2036));
  EXPECT_EQ(bytes.substr(40, 4), u32(2000));
  EXPECT_EQ(bytes.substr(28, 4), u32(22050 * 4));  // byte rate
  EXPECT_EQ(bytes.substr(32, 2), u16(4));          // block align

  const WavContents back = readWavFile(path);
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.bits, 16);
  EXPECT_EQ(back.sampleRate, 22050u);
  EXPECT_EQ(back.samples, values);
}

TEST(WavOutFile, NarrowsSamplesToEightBitsTruncatingTowardZero) {
  testing_support::TempDir dir;
  const std::string path = dir.file("out8.wav");
  // Each sample becomes v / 256 + 128 with integer division: -513 gives -2 and so 126, -256 gives
  // 127, and -255 to 255 all give 128. A right shift would round down instead and turn -255 into
  // 127.
  const std::vector<short> values = {-32768, -513, -256, -255, -1, 0, 255, 256, 32767};
  const std::string expected = {0,         126,       127,       char(128), char(128),
                                char(128), char(128), char(129), char(255)};
  {
    WavOutFile out(path.c_str(), 8000, 8, 1);
    out.write(values.data(), int(values.size()));
    const unsigned char raw[] = {1, 2};
    // Raw bytes go in as they are, after the converted ones. Both kinds count toward the data
    // length: 9 + 2 = 11.
    out.write(raw, 2);
    // The destructor still runs at the end of this block, so it has to cope with a writer that is
    // already closed.
    out.close();
  }
  const std::string bytes = readFile(path);
  EXPECT_EQ(bytes.substr(44), expected + "\x01\x02");
  EXPECT_EQ(bytes.substr(34, 2), u16(8));
  EXPECT_EQ(bytes.substr(40, 4), u32(11));
}

TEST(WavOutFile, WritesToAStreamAsGiven) {
  std::string buffer(200, '\0');
  FILE* stream = fmemopen(buffer.data(), buffer.size(), "w+");
  WavOutFile out(stream, 8000, 16, 1);
  // The temporary vector lives until the end of the full statement, so its pointer is valid for
  // the whole call.
  out.write(std::vector<short>{3, -3}.data(), 2);
  out.close();
  // The buffer is compared only after close(), which completes the header and flushes the stream.
  // 44 header bytes and two samples make 48; the remainder of the 200 is spare room.
  EXPECT_EQ(buffer.substr(0, 48), wav16(1, 8000, {3, -3}));
}

TEST(WavOutFile, ReplacesTheTargetOnlyWhenClosed) {
  testing_support::TempDir dir;
  const std::string path = dir.write("voice.wav", "old contents");
  {
    WavOutFile out(path.c_str(), 8000, 16, 1);
    out.write(std::vector<short>{1, 2, 3}.data(), 3);
    // While the writer is open, its output goes elsewhere and the old file stays readable under
    // its name.
    EXPECT_EQ(readFile(path), "old contents");
    out.close();
  }
  EXPECT_EQ(readWavFile(path).samples, (std::vector<short>{1, 2, 3}));
  // A single entry means the temporary file was renamed into place rather than copied and left
  // behind.
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"voice.wav"});
}

TEST(WavOutFile, DiscardKeepsTheOldTargetAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  const std::string path = dir.write("voice.wav", "old contents");
  {
    WavOutFile out(path.c_str(), 8000, 16, 1);
    out.write(std::vector<short>{1, 2, 3}.data(), 3);
    // The destructor runs after this and must not complete the file after all, which is why the
    // checks wait until the block has ended.
    out.discard();
  }
  EXPECT_EQ(readFile(path), "old contents");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"voice.wav"});
}

TEST(WavOutFile, AFailedRenameRaisesAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  // A non-empty folder where the file should go: the final rename cannot replace it.
  dir.write("voice.wav/keep.txt", "keep");
  const std::string path = dir.file("voice.wav");
  WavOutFile out(path.c_str(), 8000, 16, 1);
  out.write(std::vector<short>{1}.data(), 1);
  EXPECT_EQ(raisedMessage([&] { out.close(); }), kWriteError);
  // The writer is still alive at this point, so close() itself must remove the temporary when it
  // fails, not the destructor.
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"voice.wav"});
  EXPECT_EQ(readFile(dir.file("voice.wav/keep.txt")), "keep");
}

TEST(WavOutFile, RaisesTheDocumentedMessages) {
  testing_support::TempDir dir;
  // The parent folders do not exist, so nothing can be created there. The message has to name the
  // requested target, not a temporary file.
  const std::string unreachable = dir.file("no/such/folder/out.wav");
  EXPECT_EQ(raisedMessage([&] { WavOutFile out(unreachable.c_str(), 8000, 16, 1); }),
            "Error : Unable to open file \"" + unreachable + "\" for writing.");
  EXPECT_EQ(raisedMessage([] { WavOutFile out(static_cast<FILE*>(nullptr), 8000, 16, 1); }),
            "Error : Unable to access output file stream.");

  const short samples[2] = {1, 2};
  const unsigned char bytes[2] = {1, 2};
  // As with the reader, 24 bits are accepted on opening and refused on the first write.
  WavOutFile out24(dir.file("out24.wav").c_str(), 8000, 24, 1);
  EXPECT_EQ(raisedMessage([&] { out24.write(samples, 2); }),
            "\nOnly 8/16 bit sample WAV files supported in integer compilation. Can't open WAV "
            "file with 24 bit sample format. ");
  WavOutFile out16(dir.file("out16.wav").c_str(), 8000, 16, 1);
  EXPECT_EQ(raisedMessage([&] { out16.write(bytes, 2); }),
            "Error: WavOutFile::write(const char*, int) accepts only 8bit samples.");
}

TEST(WavOutFile, RaisesOnAShortWrite) {
  // Room for the header and two samples, unbuffered so that the overflow shows at once.
  std::string buffer(48, '\0');
  FILE* stream = fmemopen(buffer.data(), buffer.size(), "w+");
  // Must come before any other operation on the stream, as the C standard requires.
  setvbuf(stream, nullptr, _IONBF, 0);
  WavOutFile out(stream, 8000, 16, 1);
  const short samples[8] = {};
  // 44 header bytes and two 2-byte samples fill the 48 bytes exactly, which is still a success.
  EXPECT_NO_THROW(out.write(samples, 2));
  EXPECT_EQ(raisedMessage([&] { out.write(samples, 8); }), kWriteError);
  const unsigned char bytes[8] = {};
  std::string small(48, '\0');
  WavOutFile out8(fmemopen(small.data(), small.size(), "w+"), 8000, 8, 1);
  // This stream keeps its buffer, so the overflow may surface in one of the writes or only in
  // close(). The lambda covers both and accepts either.
  EXPECT_EQ(raisedMessage([&] {
              for (int i = 0; i < 1000; ++i)
                out8.write(bytes, 8);
              out8.close();
            }),
            kWriteError);
}

TEST(WavOutFile, RaisesWhenTheHeaderCannotBeWritten) {
  // On Linux this device opens normally but fails each write for lack of space.
  FILE* full = std::fopen("/dev/full", "w+");
  ASSERT_NE(full, nullptr);
  setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_EQ(raisedMessage([&] { WavOutFile out(full, 8000, 16, 1); }), kWriteError);

  // Buffered, the failure only shows when the header is completed.
  WavOutFile out(std::fopen("/dev/full", "w+"), 8000, 16, 1);
  // The header and these four bytes fit in the stdio buffer, so nothing reaches the device yet and
  // no error is raised.
  out.write(std::vector<short>{1, 2}.data(), 2);
  EXPECT_EQ(raisedMessage([&] { out.close(); }), kWriteError);
}

TEST(WavOutFile, DestructorPrintsAFailedCloseInsteadOfRaising) {
  // Destructors are noexcept by default, so an exception leaving this one would end the program;
  // the failure is printed instead. The inner block ends before the capture is collected so that
  // the destructor's output is included.
  testing::internal::CaptureStdout();
  {
    WavOutFile out(std::fopen("/dev/full", "w+"), 8000, 16, 1);
    out.write(std::vector<short>{1, 2}.data(), 2);
  }
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find(kWriteError), std::string::npos) << printed;
  // The first newline must be the last character. For empty output both sides would be npos and
  // this would pass, so the check above is needed as well.
  EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
}

}  // namespace
