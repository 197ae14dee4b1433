// The WAV reader: chunk walking, sample conversion, the end of the data, and hostile headers
// that must be rejected (or read only as far as the real bytes go) without reading astray.
#include "audio/wav_in_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "raised_message.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

using namespace wav_bytes;

namespace {

// Reads in small steps until eof(), failing rather than spinning if the end never comes.
std::vector<short> readToEnd(WavInFile& in) {
  std::vector<short> all;
  for (int step = 0; !in.eof(); ++step) {
    // Each pass takes up to three samples, so a sound file of more than about 300000 samples would
    // trip this limit too.
    if (step > 100000) {
      ADD_FAILURE() << "eof() never became true";
      break;
    }
    // A tiny buffer makes longer data span several reads, so the reader must keep its place
    // between calls. The last read may return fewer than three, and only the first got entries are
    // kept.
    short buffer[3];
    const int got = in.read(buffer, 3);
    all.insert(all.end(), buffer, buffer + got);
  }
  return all;
}

class WavInFileTest : public ::testing::Test {
 protected:
  // Each call writes the same name, in.wav, so a test has to be done with one file before it
  // stores the next.
  std::string store(const std::string& bytes) { return dir.write("in.wav", bytes); }
  testing_support::TempDir dir;
};

TEST_F(WavInFileTest, ReadsTheFormatAndTheSamplesOfACanonicalFile) {
  // The range limits -32768 and 32767 show that 16-bit samples pass unchanged. Counts are in
  // samples, not stereo pairs: these six values are three pairs, and readToEnd() splits the second
  // pair between its two reads.
  const std::vector<short> values = {1, -2, 300, -32768, 32767, 0};
  WavInFile in(store(wav16(2, 44100, values)).c_str());
  EXPECT_EQ(in.getNumChannels(), 2);
  EXPECT_EQ(in.getNumBits(), 16);
  EXPECT_EQ(in.getSampleRate(), 44100u);
  EXPECT_EQ(readToEnd(in), values);
}

// Some writers leave the block align 0; it is never used, and the finale's voice must still play.
TEST_F(WavInFileTest, ReadsAFileWhoseBlockAlignIsZero) {
  const std::vector<short> values = {5, -5, 1000};
  WavInFile in(
      store(riff(chunk("fmt ", format(1, 22050, 16, 0)) + chunk("data", samples16(values))))
          .c_str());
  EXPECT_EQ(in.getNumChannels(), 1);
  EXPECT_EQ(in.getSampleRate(), 22050u);
  EXPECT_EQ(readToEnd(in), values);
}

TEST_F(WavInFileTest, WalksPastChunksBeforeTheData) {
  const std::vector<short> values = {7, -7, 70};
  struct Case {
    const char* name;
    std::string body;
  };
  const std::string fmt = chunk("fmt ", pcmFormat(1, 22050, 16));
  const std::string data = chunk("data", samples16(values));
  // Each body carries the same format and the same samples, so one set of expectations serves all
  // rows. The LIST chunk holds a nested ISFT chunk that has to be skipped along with it. The last
  // label is the four bytes a, b, 0 and 1; its length is passed explicitly because a plain literal
  // would end at the zero.
  const std::vector<Case> cases = {
      {"LIST chunk between fmt and data",
       fmt + chunk("LIST", "INFO" + chunk("ISFT", "glebnk")) + data},
      {"unknown chunk before fmt", chunk("junk", "12345") + fmt + data},
      {"18-byte fmt with an extension size",
       chunk("fmt ", pcmFormat(1, 22050, 16) + u16(0)) + data},
      {"fmt larger than a block of skipping",
       chunk("fmt ", pcmFormat(1, 22050, 16) + std::string(5000, 'x')) + data},
      {"label cut short by a zero byte", chunk(std::string("ab\0\x01", 4), "zz") + fmt + data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavInFile in(store(riff(c.body)).c_str());
    EXPECT_EQ(in.getNumChannels(), 1);
    EXPECT_EQ(in.getSampleRate(), 22050u);
    EXPECT_EQ(readToEnd(in), values);
  }
}

TEST_F(WavInFileTest, NeverReadsPastTheDataLength) {
  // A chunk after the data must not come out as samples.
  const std::string body = chunk("fmt ", pcmFormat(1, 8000, 16)) +
                           chunk("data", samples16({5, 6})) + chunk("LIST", "trailing bytes");
  WavInFile in(store(riff(body)).c_str());
  short buffer[16];
  // The request for 16 samples is larger than the two in the data chunk, and the file goes on with
  // the LIST chunk. A reader that stopped only at the end of the file would return more than 2.
  EXPECT_EQ(in.read(buffer, 16), 2);
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(in.read(buffer, 16), 0);
}

TEST_F(WavInFileTest, WidensEightBitSamplesAroundTheMiddleValue) {
  // An 8-bit sample b becomes (b - 128) * 256: 0 gives -32768, 127 gives -256, 128 gives 0 and 255
  // gives 32512, so full positive scale is not reached. The casts are needed because 128 and above
  // do not fit a signed char, and braces reject narrowing.
  const std::string bytes = {0, 1, 127, char(128), char(129), char(255)};
  const std::string file = store(riff(chunk("fmt ", pcmFormat(1, 8000, 8)) + chunk("data", bytes)));
  {
    WavInFile in(file.c_str());
    EXPECT_EQ(readToEnd(in), (std::vector<short>{-32768, -32512, -256, 0, 256, 32512}));
  }
  // The unsigned char overload hands out the stored bytes without widening them, so the same file
  // is read again through a second reader.
  WavInFile raw(file.c_str());
  unsigned char buffer[16];
  // This has to stop the test on failure, since the next line builds a string from six buffer
  // bytes that a shorter read would leave unset.
  ASSERT_EQ(raw.read(buffer, 16), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), bytes);
  EXPECT_TRUE(raw.eof());
}

TEST_F(WavInFileTest, ReachesTheEndOnlyAfterTheLastSample) {
  WavInFile in(store(wav16(1, 8000, {1, 2, 3, 4})).c_str());
  short buffer[4];
  EXPECT_FALSE(in.eof());
  // Asking for zero samples returns 0 without using up anything, so a result of 0 alone does not
  // mean the end.
  EXPECT_EQ(in.read(buffer, 0), 0);
  EXPECT_FALSE(in.eof());
  EXPECT_EQ(in.read(buffer, 3), 3);
  EXPECT_FALSE(in.eof());
  // One sample is left of the three asked for. The end is reported right after this short read,
  // without a further read that returns 0.
  EXPECT_EQ(in.read(buffer, 3), 1);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(in.read(buffer, 3), 0);

  // A data chunk of length zero is a valid file. It is at its end before the first read, so a loop
  // on eof() does not run at all.
  WavInFile empty(store(wav16(1, 8000, {})).c_str());
  EXPECT_TRUE(empty.eof());
}

TEST_F(WavInFileTest, ReadsFromAnOpenStream) {
  // The stream reads straight from this string, so it must outlive the reader. It is declared
  // first and therefore destroyed last, and it is not const because fmemopen takes a writable
  // pointer.
  std::string bytes = wav16(1, 16000, {11, -11});
  WavInFile in(fmemopen(bytes.data(), bytes.size(), "rb"));
  EXPECT_EQ(in.getSampleRate(), 16000u);
  EXPECT_EQ(readToEnd(in), (std::vector<short>{11, -11}));
}

TEST_F(WavInFileTest, RaisesTheDocumentedMessages) {
  const std::string missing = dir.file("nowhere.wav");
  EXPECT_EQ(raisedMessage([&] { WavInFile in(missing.c_str()); }),
            "Error : Unable to open file \"" + missing + "\" for reading.");
  EXPECT_EQ(raisedMessage([] { WavInFile in(static_cast<FILE*>(nullptr)); }),
            "Error : Unable to access input stream for reading");
  EXPECT_EQ(raisedMessage([&] { WavInFile in(store("not a wav file at all").c_str()); }),
            "Input file is corrupt or not a WAV file");

  const std::string wide =
      store(riff(chunk("fmt ", pcmFormat(1, 8000, 24)) + chunk("data", "abcdef")));
  WavInFile in24(wide.c_str());  // opening a 24-bit file succeeds; reading it does not
  short samples[4];
  unsigned char bytes[4];
  // The two overloads refuse for different reasons: reading into shorts accepts 8 or 16 bits,
  // reading into bytes accepts 8 only. The 24-bit file fails both, and the 16-bit file below fails
  // just the second.
  EXPECT_EQ(raisedMessage([&] { in24.read(samples, 4); }),
            "\nOnly 8/16 bit sample WAV files supported in integer compilation. Can't open WAV "
            "file with 24 bit sample format. ");
  EXPECT_EQ(raisedMessage([&] { in24.read(bytes, 4); }),
            "Error: WavInFile::read(char*, int) works only with 8bit samples.");

  WavInFile in16(store(wav16(1, 8000, {1})).c_str());
  EXPECT_EQ(raisedMessage([&] { in16.read(bytes, 4); }),
            "Error: WavInFile::read(char*, int) works only with 8bit samples.");
}

// Headers that lie about lengths, lose bytes or carry nonsense; each one must be rejected.
struct HostileCase {
  // Used as the test name suffix, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  std::string bytes;
};
// GoogleTest finds this through the argument's namespace, so it must stay beside the type. Without
// it a failure would dump the raw contents of the struct.
void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<HostileCase> hostileCases() {
  // Both chunks are valid, so a case that uses them fails for its own defect. The length 40 in the
  // two wrong-tag cases is correct as well: 4 for WAVE, 8 + 16 for the format and 8 + 4 for the
  // data.
  const std::string fmt = chunk("fmt ", pcmFormat(1, 8000, 16));
  const std::string data = chunk("data", samples16({1, 2}));
  // The second case has 11 of the header's 12 bytes. Eight format bytes end after the sample rate,
  // before the bits field. The brace in "LIS{" is the character just after z, and \xe9 is negative
  // where char is signed. "LI\x01T" is refused although "ab\0\x01" is accepted above, so label
  // characters are checked only up to a zero byte.
  return {
      {"empty_file", ""},
      {"shorter_than_the_riff_header", std::string("RIFF\0\0\0\0WAV", 11)},
      {"wrong_riff_tag", "RIFX" + u32(40) + "WAVE" + fmt + data},
      {"wrong_wave_tag", "RIFF" + u32(40) + "WAVX" + fmt + data},
      {"no_chunks", riff("")},
      {"format_without_data", riff(fmt)},
      {"data_before_format", riff(data + fmt)},
      {"label_cut_short", riff(fmt + "da")},
      {"data_length_missing", riff(fmt + "data" + u16(4))},
      {"format_length_zero", riff("fmt " + u32(0) + data)},
      {"format_length_4_gib", riff("fmt " + u32(0xffffffff) + pcmFormat(1, 8000, 16) + data)},
      {"format_shorter_than_declared",
       riff("fmt " + u32(16) + pcmFormat(1, 8000, 16).substr(0, 10))},
      {"format_of_8_bytes_has_no_sample_width",
       riff(chunk("fmt ", pcmFormat(1, 8000, 16).substr(0, 8)) + data)},
      {"zero_channels", riff(chunk("fmt ", format(0, 8000, 16, 2)) + data)},
      {"zero_bits", riff(chunk("fmt ", format(1, 8000, 0, 2)) + data)},
      {"sample_rate_zero", riff(chunk("fmt ", format(1, 0, 16, 2)) + data)},
      {"unknown_chunk_past_the_end", riff(fmt + "LIST" + u32(100) + "short")},
      {"unknown_chunk_of_4_gib", riff(fmt + "LIST" + u32(0xffffffff) + data)},
      {"control_character_in_label", riff(fmt + chunk("LI\x01T", "") + data)},
      {"letter_beyond_z_in_label", riff(fmt + chunk("LIS{", "") + data)},
      {"high_byte_in_label", riff(fmt + chunk("LIS\xe9", "") + data)},
  };
}

class HostileHeader : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileHeader, IsRejectedAsCorrupt) {
  testing_support::TempDir dir;
  const std::string path = dir.write("hostile.wav", GetParam().bytes);
  // A try block rather than EXPECT_THROW, so that the message can be compared too. Any other
  // exception type escapes the handler, and GoogleTest reports it as a failure.
  try {
    WavInFile in(path.c_str());
    FAIL() << "accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Input file is corrupt or not a WAV file");
  }
}

INSTANTIATE_TEST_SUITE_P(WavInFile, HostileHeader, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Data chunks whose length disagrees with the bytes present: reading stops at whichever ends
// first, and the end is always reached.
struct LyingDataCase {
  const char* name;
  uint16_t bits;
  // The length written into the header, in bytes; present holds the bytes that really follow it.
  uint32_t declaredLength;
  std::string present;
  std::vector<short> expected;
};
void PrintTo(const LyingDataCase& c, std::ostream* out) {
  *out << c.name;
}

class LyingDataLength : public ::testing::TestWithParam<LyingDataCase> {};

TEST_P(LyingDataLength, ReadsOnlyTheRealSamples) {
  const LyingDataCase& c = GetParam();
  testing_support::TempDir dir;
  // The data header is put together by hand because the declared length has to differ from the
  // number of bytes present.
  const std::string body =
      chunk("fmt ", pcmFormat(1, 8000, c.bits)) + "data" + u32(c.declaredLength) + c.present;
  WavInFile in(dir.write("lying.wav", riff(body)).c_str());
  EXPECT_EQ(readToEnd(in), c.expected);
}

// With 3 declared and 4 present, one whole sample fits and the third byte is dropped, giving {4}.
// With 100 declared and 3 present, the file ends first and the stray byte yields no sample, yet
// eof() must still turn true. The length 0xffffffff would be -1 if it were held in a signed 32-bit
// integer.
INSTANTIATE_TEST_SUITE_P(
    WavInFile, LyingDataLength,
    ::testing::Values(
        LyingDataCase{"length_4_gib_16bit", 16, 0xffffffff, samples16({1, 2, 3}), {1, 2, 3}},
        LyingDataCase{"length_4_gib_8bit", 8, 0xffffffff, "\x80\x81", {0, 256}},
        LyingDataCase{"length_past_the_end_odd_bytes", 16, 100, samples16({9}) + "\x01", {9}},
        LyingDataCase{"odd_length_ends_mid_sample", 16, 3, samples16({4, 5}), {4}},
        LyingDataCase{"length_shorter_than_the_data", 16, 2, samples16({6, 7, 8}), {6}},
        LyingDataCase{"length_zero", 16, 0, samples16({6, 7}), {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
