/*
 * Parses an input script into a list of commands without running any of them. load reads the whole
 * file and passes it to parse, which cuts each line into words, remembers which were quoted, and
 * lets the first word choose the branch that checks the arguments and fills the command. A bad
 * line empties the list and returns false with the script's name and the line number, so a script
 * is taken whole or not at all.
 */
#include "engine/host/input_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace engine {

namespace {
// Points are floats: a number beyond the float range would become an infinite point.
bool toNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The comparison also refuses nan, since any comparison with nan is false.
  return errno == 0 && *end == '\0' && std::fabs(out) <= std::numeric_limits<float>::max();
}

// Splits on blanks; a double-quoted word keeps its blanks. False on an unclosed quote.
bool splitWords(const std::string& line, std::vector<std::string>& words,
                std::vector<bool>& quoted) {
  size_t i = 0;
  while (i < line.size()) {
    // '\r' counts as a blank because the file is read in binary mode, where lines ending in CR LF
    // keep it.
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    // '#' starts a comment only where a word would start; in shot a#b.png it belongs to the name.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // A backslash takes the next character as it stands: \" gives a quote and \n gives the
        // letter n, not a line break.
        if (line[i] == '\\' && i + 1 < line.size()) {
          word += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          word += line[i++];
        }
      }
      if (!closed) return false;
      // Pushed even when empty, so text "" still has its one argument. words and quoted grow
      // together and share their indexes.
      words.push_back(word);
      quoted.push_back(true);
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
      words.push_back(word);
      quoted.push_back(false);
    }
  }
  return true;
}
}  // namespace

bool InputScript::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Returns before parse, so commands from an earlier load stay as they were.
    if (error) *error = path + ": cannot read the script";
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return parse(buffer.str(), path, error);
}

bool InputScript::parse(const std::string& source, const std::string& name, std::string* error) {
  fileName = name;
  commands.clear();
  std::istringstream lines(source);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so the number in a message matches the
    // file.
    ++lineNumber;
    auto fail = [&](const std::string& reason) {
      if (error) *error = name + ":" + std::to_string(lineNumber) + ": " + reason;
      commands.clear();
      return false;
    };
    std::vector<std::string> words;
    std::vector<bool> quoted;
    if (!splitWords(line, words, quoted)) return fail("unclosed quote");
    if (words.empty()) continue;
    ScriptCommand c;
    c.line = lineNumber;
    const std::string& verb = words[0];
    const size_t argc = words.size() - 1;
    std::vector<double> n;
    // Does not check that the words exist: each caller tests argc first, and || stops there when
    // the count is wrong.
    auto numbers = [&](size_t first, size_t count) {
      n.assign(count, 0);
      for (size_t k = 0; k < count; ++k)
        if (!toNumber(words[first + k], n[k])) return false;
      return true;
    };
    auto fingerAt = [&](size_t index) {
      // A missing ID is no error and leaves the command's default finger.
      if (index >= words.size()) return true;
      double id = 0;
      // Whole numbers from 0 to 9 only: 1.5 fails the floor test, and the range is settled before
      // the cast to int.
      if (!toNumber(words[index], id) || id < 0 || id != std::floor(id) || id > 9) return false;
      c.finger = static_cast<int>(id);
      return true;
    };
    if (verb == "wait") {
      if (argc != 1 || !numbers(1, 1) || n[0] < 0) return fail("wait wants SECONDS");
      c.op = ScriptCommand::Op::Wait;
      c.seconds = n[0];
    } else if (verb == "tap") {
      if (argc != 2 || !numbers(1, 2)) return fail("tap wants X Y");
      c.op = ScriptCommand::Op::Tap;
      // A command with a single point sets both ends to it; only drag gives them different values.
      c.from = c.to = {n[0], n[1]};
    } else if (verb == "down" || verb == "move" || verb == "up") {
      if ((argc != 2 && argc != 3) || !numbers(1, 2) || !fingerAt(3))
        return fail(verb + " wants X Y [ID] with ID 0 to 9");
      c.op = verb == "down"   ? ScriptCommand::Op::Down
             : verb == "move" ? ScriptCommand::Op::Move
                              : ScriptCommand::Op::Up;
      c.from = c.to = {n[0], n[1]};
    } else if (verb == "hold") {
      if (argc != 3 || !numbers(1, 3) || n[2] < 0) return fail("hold wants X Y SECONDS");
      c.op = ScriptCommand::Op::Hold;
      c.from = c.to = {n[0], n[1]};
      c.seconds = n[2];
    } else if (verb == "drag") {
      if (argc != 5 || !numbers(1, 5) || n[4] < 0) return fail("drag wants X1 Y1 X2 Y2 SECONDS");
      c.op = ScriptCommand::Op::Drag;
      c.from = {n[0], n[1]};
      c.to = {n[2], n[3]};
      c.seconds = n[4];
    } else if (verb == "key") {
      const bool remote =
          argc == 1 && (words[1] == "left" || words[1] == "right" || words[1] == "enter");
      if (argc != 1 || (words[1] != "back" && !remote))
        return fail("key wants 'back', 'left', 'right' or 'enter'");
      c.op = remote ? ScriptCommand::Op::RemoteKey : ScriptCommand::Op::KeyBack;
      c.text = words[1];
    } else if (verb == "text") {
      // The quotes are required, so a bare word is refused even when it is the only argument.
      if (argc != 1 || !quoted[1]) return fail("text wants one \"quoted\" text");
      c.op = ScriptCommand::Op::Text;
      c.text = words[1];
    } else if (verb == "shot") {
      if (argc != 1 || words[1].find('/') != std::string::npos)
        return fail("shot wants a file NAME.png (no folders)");
      c.op = ScriptCommand::Op::Shot;
      c.text = words[1];
    } else if (verb == "quit") {
      if (argc != 0) return fail("quit takes nothing");
      c.op = ScriptCommand::Op::Quit;
    } else if (verb == "until" && argc >= 2 && words[1] == "scene") {
      // until scene without a name has argc 1 and falls through to the general until message
      // below.
      c.op = ScriptCommand::Op::UntilScene;
      c.seconds = DEFAULT_UNTIL_TIMEOUT;
      if (argc < 2 || argc > 3) return fail("until scene wants NAME [TIMEOUT]");
      c.text = words[2];
      if (argc == 3 && (!numbers(3, 1) || n[0] <= 0))
        return fail("until scene: TIMEOUT must be a positive number");
      if (argc == 3) c.seconds = n[0];
    } else if (verb == "until" && argc >= 2 && words[1] == "event") {
      c.op = ScriptCommand::Op::UntilEvent;
      c.seconds = DEFAULT_UNTIL_TIMEOUT;
      if (argc > 4) return fail("until event wants NAME [PAYLOAD] [TIMEOUT]");
      c.text = words[2];
      double timeout = 0;
      if (argc == 3) {
        // A lone third argument can be a payload or a timeout. until event E 5 waits up to 5
        // seconds, while until event E "5" wants the payload 5. An unquoted 0 or negative number
        // is an error, not a payload.
        if (!quoted[3] && toNumber(words[3], timeout)) {
          if (timeout <= 0) return fail("until event: TIMEOUT must be a positive number");
          c.seconds = timeout;
        } else {
          c.payload = words[3];
          c.hasPayload = true;
        }
      } else if (argc == 4) {
        // With both given the order is fixed: until event E 5 7 has the payload 5 and the timeout
        // 7.
        c.payload = words[3];
        c.hasPayload = true;
        if (!toNumber(words[4], timeout) || timeout <= 0)
          return fail("until event: TIMEOUT must be a positive number");
        c.seconds = timeout;
      }
    } else if (verb == "until") {
      return fail("until wants 'scene NAME' or 'event NAME'");
    } else {
      return fail("unknown command '" + verb + "'");
    }
    commands.push_back(c);
  }
  // A script with only blank and comment lines also succeeds, with no commands.
  return true;
}

}  // namespace engine
