// Parses the song text format and renders it with the synthesiser.
//
// Format, one statement a line ('#' starts a comment):
//   tempo 120
//   voice NAME SHAPE key=value...     SHAPE: pulse triangle saw sine noise drums
//   section NAME
//   NAME: notes...                    lines of one voice in a section are joined
//   play SECTION SECTION ...
// Notes: c d e f g a b (+ sharp, - flat), r rest, a length 1 2 4 8 16 32 with
// optional dots, ^LEN ties more length on, o N octave, < and > octave down/up, l N
// default length, v N loudness 0-15, q N held fraction in eighths, [ ... ]N repeat,
// | checks that a bar ends here. Drum lines use one letter per sixteenth:
// k kick, s snare, h closed hat, o open hat, c crash, t low tom, . rest.
#include "song.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

// 192 divides evenly by 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96 and 192, the lengths
// ParseLength accepts; a quarter is 48 ticks and a sixteenth 12.
constexpr int kWhole = 192;  // ticks in a whole note
constexpr int kBar = kWhole;  // every song is in 4/4

// Start tick within the whole song, sounding length in ticks after the gate, semitone as (octave +
// 1) * 12 + step so o4 a is 69, and velocity v / 15 from 0 to 1.
struct Event {
  long tick;
  long length;
  double semitone;  // for drums: the drum letter
  double velocity;
};

struct VoiceDef {
  bool drums = false;
  Voice voice;
  double echo = 0, echoTime = 0.3;
  int gate = 7;
};

struct Section {
  std::map<std::string, std::string> lines;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// Each pass takes the first ']' and the nearest '[' before it, always an innermost pair, and
// replaces them and the count with that many space-separated copies: "[[c]2 d]3" becomes "[c c
// d]3", then three copies of "c c  d"; a missing or zero count fails.
std::string ExpandRepeats(std::string s, const std::string& where) {
  for (;;) {
    size_t close = s.find(']');
    if (close == std::string::npos) break;
    size_t open = s.rfind('[', close);
    if (open == std::string::npos) Fail(where, "']' without '['");
    size_t end = close + 1;
    int count = 0;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) count = count * 10 + (s[end++] - '0');
    if (count < 1) Fail(where, "repeat needs a count");
    std::string body = s.substr(open + 1, close - open - 1), copies;
    for (int i = 0; i < count; ++i) copies += body + " ";
    s = s.substr(0, open) + copies + s.substr(end);
  }
  if (s.find('[') != std::string::npos) Fail(where, "'[' without ']'");
  return s;
}

// Digits n give kWhole / n ticks, none gives the fallback; each dot adds half the previous
// addition, so "4.." is 48 + 24 + 12 = 84 ticks and "32.." is 6 + 3 + 1 = 10 by integer halving.
long ParseLength(const std::string& s, size_t& i, long fallback, const std::string& where) {
  int n = 0;
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0'), digits = true;
  long len = fallback;
  if (digits) {
    if (n <= 0 || kWhole % n) Fail(where, "bad length " + std::to_string(n));
    len = kWhole / n;
  }
  for (long add = len / 2; i < s.size() && s[i] == '.'; add /= 2) len += add, ++i;
  return len;
}

std::vector<Event> ParseNotes(const std::string& text, const VoiceDef& def, long& ticks, const std::string& where) {
  const std::string s = ExpandRepeats(text, where);
  std::vector<Event> events;
  // Octave 4, a quarter length, full velocity and the voice's gate are reset on every call, so
  // nothing carries over from one section's line for a voice to the next.
  int octave = 4, gate = def.gate;
  long deflen = kWhole / 4;
  double velocity = 1.0;
  long t = 0;
  static const std::map<char, int> kStep{{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5}, {'g', 7}, {'a', 9}, {'b', 11}};
  for (size_t i = 0; i < s.size();) {
    const char c = s[i++];
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    // Drum lines advance one sixteenth (12 ticks) per hit or rest, and each hit stores its
    // letter's character code in semitone for AddDrum.
    if (def.drums) {
      if (c == '|') {
        if (t % kBar) Fail(where, "bar line off the bar at tick " + std::to_string(t));
      } else if (c == '.' || c == '-') {
        t += kWhole / 16;
      } else if (std::string("ksohct").find(c) != std::string::npos) {
        events.push_back({t, kWhole / 16, double(c), velocity});
        t += kWhole / 16;
      } else if (c == 'v') {
        int n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
        velocity = n / 15.0;
      } else {
        Fail(where, std::string("unknown drum letter ") + c);
      }
      continue;
    }
    if (auto step = kStep.find(c); step != kStep.end() || c == 'r') {
      int semi = c == 'r' ? 0 : (octave + 1) * 12 + step->second;
      while (i < s.size() && (s[i] == '+' || s[i] == '-')) semi += s[i++] == '-' ? -1 : 1;
      long len = ParseLength(s, i, deflen, where);
      while (i < s.size() && s[i] == '^') ++i, len += ParseLength(s, i, deflen, where);
      // The note sounds for gate eighths of its length and at least one tick, so q7 on a quarter
      // gives 48 * 7 / 8 = 42 ticks, while t still moves by the full length; rests add no event.
      if (c != 'r') events.push_back({t, std::max(1L, len * gate / 8), double(semi), velocity});
      t += len;
    } else if (c == 'o' || c == 'l' || c == 'v' || c == 'q') {
      int n = 0;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
      if (c == 'o') octave = n;
      if (c == 'l') {
        size_t j = 0;
        deflen = ParseLength(std::to_string(n), j, deflen, where);
      }
      if (c == 'v') velocity = n / 15.0;
      if (c == 'q') gate = n;
    } else if (c == '>') {
      ++octave;
    } else if (c == '<') {
      --octave;
    } else if (c == '|') {
      if (t % kBar) Fail(where, "bar line off the bar at tick " + std::to_string(t));
    } else {
      Fail(where, std::string("unknown note letter ") + c);
    }
  }
  ticks = t;
  return events;
}

double ParseNumber(const std::string& value, const std::string& where) {
  try {
    size_t used = 0;
    double v = std::stod(value, &used);
    // The whole text must be a number, so "0.5x" fails like "x"; stod's own exceptions are caught
    // and reported with the location.
    if (used != value.size()) throw std::invalid_argument(value);
    return v;
  } catch (const std::exception&) {
    Fail(where, "bad number " + value);
  }
}

VoiceDef ParseVoice(std::istringstream& words, const std::string& where) {
  VoiceDef def;
  std::string shape;
  words >> shape;
  static const std::map<std::string, Shape> kShapes{{"pulse", Shape::Pulse},
                                                    {"triangle", Shape::Triangle},
                                                    {"saw", Shape::Saw},
                                                    {"sine", Shape::Sine},
                                                    {"noise", Shape::Noise}};
  if (shape == "drums") {
    def.drums = true;
  } else if (auto s = kShapes.find(shape); s != kShapes.end()) {
    def.voice.shape = s->second;
  } else {
    Fail(where, "unknown shape " + shape);
  }
  // Settings are read in order and a repeated key keeps its last value; drum voices accept them
  // all, but for drums RenderSong reads only vol, echo and echotime.
  for (std::string kv; words >> kv;) {
    size_t eq = kv.find('=');
    if (eq == std::string::npos) Fail(where, "expected key=value, got " + kv);
    const std::string key = kv.substr(0, eq);
    const double v = ParseNumber(kv.substr(eq + 1), where);
    Voice& vo = def.voice;
    if (key == "duty") vo.duty = v;
    else if (key == "vol") vo.volume = v;
    else if (key == "a") vo.env.attack = v;
    else if (key == "d") vo.env.decay = v;
    else if (key == "s") vo.env.sustain = v;
    else if (key == "r") vo.env.release = v;
    else if (key == "vib") vo.vibratoDepth = v;
    else if (key == "vibrate") vo.vibratoRate = v;
    else if (key == "vibdelay") vo.vibratoDelay = v;
    else if (key == "bend") vo.bend = v;
    else if (key == "bendtime") vo.bendTime = v;
    else if (key == "dutysweep") vo.dutySweep = v;
    else if (key == "echo") def.echo = v;
    else if (key == "echotime") def.echoTime = v;
    else if (key == "q") def.gate = int(v);
    else Fail(where, "unknown setting " + key);
  }
  return def;
}

// One drum hit, mixed in with wrap-around like the notes.
void AddDrum(Wave& out, long start, char kind, double volume, bool wrap) {
  const long n = long(out.size());
  auto put = [&](long i, double v) {
    // With wrap, samples past the end go round to the start, so a hit near a loop's end rings into
    // its beginning; without it they are dropped.
    if (wrap || start + i < n) out[size_t((start + i) % n)] += float(v * volume);
  };
  switch (kind) {
    case 'k': {
      Osc body(Shape::Sine), click(Shape::Noise);
      // A 0.16 s kick: a sine falling from 178 Hz toward 48 Hz with a 25 ms time constant, a 1 ms
      // fade-in, a 50 ms decay and a linear fade to zero, plus a noise click gone within
      // milliseconds.
      const long len = long(0.16 * kRate);
      for (long i = 0; i < len; ++i) {
        double t = double(i) / kRate;
        double f = 48 + 130 * std::exp(-t / 0.025);
        double env = std::min(1.0, t / 0.001) * std::exp(-t / 0.05) * (1 - double(i) / len);
        put(i, body.Next(f) * env + click.Next(9000) * 0.25 * std::exp(-t / 0.004));
      }
      break;
    }
    case 's':
    case 't': {
      Osc tone(Shape::Triangle), hiss(Shape::Noise);
      const bool snare = kind == 's';
      const long len = long((snare ? 0.2 : 0.24) * kRate);
      for (long i = 0; i < len; ++i) {
        double t = double(i) / kRate, fade = 1 - double(i) / len;
        // Snare and tom start at 1.5 times their pitch (277.5 Hz and 165 Hz) and settle to 185 Hz
        // and 110 Hz; only the snare adds noise.
        double f = (snare ? 185 : 110) * (1 + 0.5 * std::exp(-t / 0.02));
        double body = tone.Next(f) * std::exp(-t / (snare ? 0.045 : 0.09));
        double noise = snare ? hiss.Next(12000) * 0.7 * std::exp(-t / 0.06) : 0;
        put(i, (body + noise) * std::min(1.0, t / 0.001) * fade);
      }
      break;
    }
    case 'h':
    case 'o':
    case 'c': {
      Osc hiss(kind == 'c' ? Shape::Noise : Shape::MetalNoise);
      const double decay = kind == 'h' ? 0.022 : kind == 'o' ? 0.11 : 0.45;
      const double gain = kind == 'c' ? 0.5 : 0.32;
      // Each lasts five decay times, where the exponential is near 0.7% of its start and the
      // linear fade finishes it: 0.11 s closed hat, 0.55 s open hat, 2.25 s crash.
      const long len = long(decay * 5 * kRate);
      Osc hiss2(Shape::Noise);
      for (long i = 0; i < len; ++i) {
        double t = double(i) / kRate, fade = 1 - double(i) / len;
        double v = kind == 'c' ? hiss.Next(30000) : 0.5 * hiss.Next(40000) + 0.5 * hiss2.Next(44100);
        put(i, v * gain * std::exp(-t / decay) * fade * std::min(1.0, t / 0.0005));
      }
      break;
    }
    default:
      break;
  }
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

Wave RenderSong(const std::string& path, bool loop) {
  double tempo = 0;
  std::map<std::string, VoiceDef> voices;
  std::vector<std::string> voiceOrder;
  std::map<std::string, Section> sections;
  std::vector<std::string> order;
  std::string current;
  int lineNo = 0;
  // One pass over the file, so a notes line needs its voice declared above it and a play line its
  // sections.
  for (std::string line : ReadLines(path)) {
    ++lineNo;
    const std::string where = path + ":" + std::to_string(lineNo);
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string head;
    if (!(words >> head)) continue;
    if (head == "tempo") {
      words >> tempo;
    } else if (head == "voice") {
      std::string name;
      words >> name;
      voices[name] = ParseVoice(words, where);
      voiceOrder.push_back(name);
    } else if (head == "section") {
      words >> current;
      // Touching the map declares the section even with no lines, but playing such a section fails
      // the whole-bars check below.
      sections[current];
    } else if (head == "play") {
      for (std::string s; words >> s;) {
        if (!sections.count(s)) Fail(where, "no section " + s);
        order.push_back(s);
      }
    } else if (head.back() == ':') {
      const std::string name = head.substr(0, head.size() - 1);
      if (!voices.count(name)) Fail(where, "no voice " + name);
      if (current.empty()) Fail(where, "notes outside a section");
      std::string rest;
      std::getline(words, rest);
      // A voice's lines within one section are joined with spaces, so they act as one line and a
      // repeat may span them.
      sections[current].lines[name] += " " + rest;
    } else {
      Fail(where, "unknown statement " + head);
    }
  }
  if (tempo <= 0 || order.empty()) Fail(path, "needs a tempo and a play order");

  // Lay the sections end to end, checking every voice of a section is the same length.
  std::map<std::string, std::vector<Event>> events;
  long songTicks = 0;
  // A section played twice is parsed and placed twice, its events shifted by the ticks laid down
  // so far; a voice with no line in a section is silent there.
  for (const std::string& name : order) {
    long sectionTicks = -1;
    for (const auto& [voice, text] : sections[name].lines) {
      long ticks = 0;
      std::vector<Event> ev = ParseNotes(text, voices[voice], ticks, path + " section " + name + " " + voice);
      if (sectionTicks >= 0 && ticks != sectionTicks)
        Fail(path, "section " + name + ": voice " + voice + " has " + std::to_string(ticks) + " ticks, others " +
                       std::to_string(sectionTicks));
      sectionTicks = ticks;
      for (Event& e : ev) e.tick += songTicks, events[voice].push_back(e);
    }
    if (sectionTicks <= 0 || sectionTicks % kBar) Fail(path, "section " + name + " is not whole bars");
    songTicks += sectionTicks;
  }

  // Tempo counts 48-tick quarters a minute: at 120 a quarter lasts 0.5 s, so each tick is kRate /
  // 96 samples.
  const double samplesPerTick = kRate * 60.0 / (tempo * (kWhole / 4));
  // A loop is exactly the song's length so its end meets its start; a jingle gets three spare
  // seconds for releases and echoes, trimmed below.
  const long total = std::lround(songTicks * samplesPerTick) + (loop ? 0 : 3 * kRate);
  Wave mix(size_t(total), 0.0f);
  for (const std::string& name : voiceOrder) {
    const VoiceDef& def = voices[name];
    // Each voice is rendered alone so its echo repeats only that voice before it joins the mix.
    Wave part(mix.size(), 0.0f);
    for (const Event& e : events[name]) {
      const long start = std::lround(e.tick * samplesPerTick);
      if (def.drums) AddDrum(part, start, char(e.semitone), def.voice.volume * e.velocity, loop);
      else AddNote(part, start, e.length * samplesPerTick / kRate, e.semitone, e.velocity, def.voice, loop);
    }
    if (def.echo > 0) AddEcho(part, def.echoTime, def.echo, 3, loop);
    for (size_t i = 0; i < mix.size(); ++i) mix[i] += part[i];
  }
  if (!loop) {  // a jingle ends where its last sound has faded below -60 dB of its peak
    float peak = 0;
    for (float s : mix) peak = std::max(peak, std::abs(s));
    size_t end = mix.size();
    while (end > 0 && std::abs(mix[end - 1]) < peak * 0.001f) --end;
    mix.resize(end);
    FadeEnds(mix, 0, 0.01);
  }
  return mix;
}

}  // namespace assetgen
