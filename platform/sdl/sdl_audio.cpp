// The SDL backend's sound: the mixer, decoded effects and streamed music.
// Every sound plays on mixer channels of its own, so no sound's start, stop
// or volume touches another's.
#include <mpg123.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/common/backend_rules.h"
#include "platform/common/data_files.h"
#include "platform/common/volume_law.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace sdlbackend {

namespace {

static_assert(volumelaw::kFullMixerVolume == MIX_MAX_VOLUME, "the volume law speaks SDL_mixer's scale");

constexpr int kMaxCopies = 16;
// A stream's channel loops this much silence; the stream writes over it.
constexpr size_t kCarrierBytes = 8192;
constexpr size_t kDecodeBytes = 8192;

Sound* FindSound(int handle) {
  if (!g.audioOpen || handle < 0 || static_cast<size_t>(handle) >= g.sounds.size()) return nullptr;
  return &g.sounds[handle];
}

// mpg123 reads the open file through these.
mpg123_ssize_t ReadBytes(void* handle, void* buffer, size_t count) {
  auto* stream = static_cast<MusicStream*>(handle);
  for (;;) {
    const ssize_t n = pread(stream->fd, buffer, count, static_cast<off_t>(stream->readAt));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    stream->readAt += n;
    return static_cast<mpg123_ssize_t>(n);
  }
}

off_t SeekBytes(void* handle, off_t offset, int whence) {
  auto* stream = static_cast<MusicStream*>(handle);
  const off_t size = static_cast<off_t>(stream->size);
  const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(stream->readAt) : size;
  if (offset < -base || offset > size - base) return -1;
  stream->readAt = base + offset;
  return base + offset;
}

void CloseDecoder(MusicStream& stream) {
  if (stream.decoder) mpg123_delete(stream.decoder);  // closes the stream too
  if (stream.convert) SDL_FreeAudioStream(stream.convert);
  stream.decoder = nullptr;
  stream.convert = nullptr;
}

// Opens the held bytes from their start, up to the first decoded format.
bool OpenDecoder(MusicStream& stream) {
  CloseDecoder(stream);
  int error = MPG123_OK;
  stream.decoder = mpg123_new(nullptr, &error);
  if (!stream.decoder) return false;
  mpg123_param(stream.decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // 16-bit samples at whatever rate and channels the file has; SDL converts.
  mpg123_format_none(stream.decoder);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) {
    mpg123_format(stream.decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  stream.readAt = 0;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_replace_reader_handle(stream.decoder, ReadBytes, SeekBytes, nullptr) != MPG123_OK ||
      mpg123_open_handle(stream.decoder, &stream) != MPG123_OK ||
      mpg123_getformat(stream.decoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
      channels <= 0) {
    CloseDecoder(stream);
    return false;
  }
  stream.convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate),
                                      g.mixSpec.format, g.mixSpec.channels, g.mixSpec.freq);
  if (!stream.convert) {
    CloseDecoder(stream);
    return false;
  }
  return true;
}

// The mixer thread, on a stream's channel: the next stretch of the music in
// place of the silence the channel plays. Gives false at the end.
bool Decode(MusicStream& stream) {
  unsigned char pcm[kDecodeBytes];
  size_t done = 0;
  const int result = mpg123_read(stream.decoder, pcm, sizeof pcm, &done);
  if (done > 0) {
    SDL_AudioStreamPut(stream.convert, pcm, static_cast<int>(done));
    stream.heard = true;
  }
  if (result == MPG123_OK) return true;
  if (result == MPG123_NEW_FORMAT) {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(stream.decoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0) {
      return false;
    }
    SDL_AudioStreamFlush(stream.convert);
    SDL_AudioStream* next = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate),
                                               g.mixSpec.format, g.mixSpec.channels, g.mixSpec.freq);
    if (!next) return false;
    SDL_FreeAudioStream(stream.convert);  // the few samples it still held are dropped
    stream.convert = next;
    return true;
  }
  // A file with no sound in it would loop forever without a turn that decoded some.
  if (result == MPG123_DONE && stream.loop && stream.heard) {
    stream.heard = false;
    return mpg123_seek(stream.decoder, 0, SEEK_SET) >= 0;
  }
  return false;
}

void FillFromStream(int channel, void* out, int length, void* data) {
  auto& stream = *static_cast<MusicStream*>(data);
  auto* bytes = static_cast<uint8_t*>(out);
  int filled = 0;
  while (filled < length && stream.convert) {
    const int got = SDL_AudioStreamGet(stream.convert, bytes + filled, length - filled);
    if (got < 0) break;
    filled += got;
    if (filled >= length || stream.ended) break;
    if (!Decode(stream)) {
      SDL_AudioStreamFlush(stream.convert);
      stream.ended = true;
    }
  }
  std::memset(bytes + filled, g.mixSpec.silence, static_cast<size_t>(length - filled));
  if (stream.ended && SDL_AudioStreamAvailable(stream.convert) == 0) Mix_ExpireChannel(channel, 1);
}

bool StartStream(MusicStream& stream, bool loop) {
  CloseDecoder(stream);
  if (!OpenDecoder(stream)) return false;
  stream.loop = loop;
  stream.ended = false;
  stream.heard = false;
  // The channel is halted, so the mixer thread has let go of the stream.
  if (!Mix_RegisterEffect(stream.channel, FillFromStream, nullptr, &stream)) return false;
  return Mix_PlayChannel(stream.channel, g.carrier, -1) == stream.channel;
}

// Stage music stays compressed and on disk (decoded, 60 s of it would be
// ~10 MB) and is decoded while it plays. The file is tried once now, so one
// no decoder takes is refused at load like any other. A WAV, already PCM,
// is left to be loaded whole.
MusicStream* OpenMusicStream(const char* path) {
  datafiles::Refusal refusal;
  int64_t size = 0;
  const int fd = datafiles::Open(path, size, refusal);
  if (fd < 0) return nullptr;  // the whole-file read that follows says why
  uint8_t head[4] = {};
  if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) || std::memcmp(head, "RIFF", 4) == 0) {
    close(fd);
    return nullptr;
  }
  auto* stream = new MusicStream;
  stream->fd = fd;
  stream->size = size;
  const bool decodes = OpenDecoder(*stream);
  CloseDecoder(*stream);
  if (!decodes) {
    close(fd);
    delete stream;
    return nullptr;
  }
  return stream;
}

void FreeStream(MusicStream* stream) {
  if (!stream) return;
  CloseDecoder(*stream);
  if (stream->fd >= 0) close(stream->fd);
  delete stream;
}

}  // namespace

void OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log("no audio: %s", SDL_GetError());
    return;
  }
  Log("audio driver: %s", SDL_GetCurrentAudioDriver());
  g.mixerUp = true;
  if (!(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3)) Log("no MP3 decoder: %s", Mix_GetError());
  // No allowed changes: SDL converts to the device, the game hears exactly this.
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    Log("cannot open audio: %s", Mix_GetError());
    return;
  }
  g.audioOpen = true;
  Mix_AllocateChannels(0);  // every sound brings its own
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels)) {
    Log("mixer: %d Hz, %d-bit %s, %d channels", rate, SDL_AUDIO_BITSIZE(format),
        SDL_AUDIO_ISSIGNED(format) ? "signed" : "unsigned", channels);
  }
  g.mixSpec.freq = rate;
  g.mixSpec.format = format;
  g.mixSpec.channels = static_cast<Uint8>(channels);
  g.mixSpec.silence = SDL_AUDIO_ISSIGNED(format) ? 0 : 0x80;
  g.silence.assign(kCarrierBytes, g.mixSpec.silence);
  g.carrier = Mix_QuickLoad_RAW(g.silence.data(), static_cast<Uint32>(g.silence.size()));
}

void CloseAudio() {
  if (g.audioOpen) {
    Mix_HaltChannel(-1);
    for (Sound& sound : g.sounds) {
      if (sound.chunk) Mix_FreeChunk(sound.chunk);
      FreeStream(sound.stream);
    }
    if (g.carrier) Mix_FreeChunk(g.carrier);
    Mix_CloseAudio();
  }
  g.sounds.clear();
  g.carrier = nullptr;
  g.audioOpen = false;
  if (g.mixerUp) Mix_Quit();
  g.mixerUp = false;
}

}  // namespace sdlbackend

using namespace sdlbackend;

int LoadSound(const char* path, int copies, int flags) {
  if (!g.audioOpen || !path) return -1;
  Sound sound;
  const bool music = flags == kLoadAsMusic;
  // One stream per track: a start while it plays starts it over.
  sound.copies = music ? 1 : copies < 1 ? 1 : copies > kMaxCopies ? kMaxCopies : copies;
  if (music && g.carrier) sound.stream = OpenMusicStream(path);
  if (!sound.stream) {
    std::vector<uint8_t> bytes;
    if (!ReadAsset(path, false, bytes)) return -1;
    sound.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!sound.chunk) {
      Log("cannot decode %s: %s", path, Mix_GetError());
      return -1;
    }
  }
  sound.firstChannel = g.channels;
  if (Mix_AllocateChannels(g.channels + sound.copies) < g.channels + sound.copies) {
    Log("no mixer channels for %s", path);
    if (sound.chunk) Mix_FreeChunk(sound.chunk);
    FreeStream(sound.stream);
    return -1;
  }
  g.channels += sound.copies;
  for (int c = 0; c < sound.copies; ++c) Mix_Volume(sound.firstChannel + c, sound.volume);
  if (sound.stream) sound.stream->channel = sound.firstChannel;
  g.sounds.push_back(sound);
  return static_cast<int>(g.sounds.size()) - 1;
}

int SetSoundVolume(int volume, int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  sound->volume = volumelaw::MixerVolume(volume);
  for (int c = 0; c < sound->copies; ++c) Mix_Volume(sound->firstChannel + c, sound->volume);
  return 0;
}

int StartSound(int handle, int mode, int /*fromTop*/) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  const int copy = TakeNextCopy(sound->nextCopy, sound->copies);
  const int channel = sound->firstChannel + copy;
  const bool loop = mode == kPlayLoop;
  Mix_HaltChannel(channel);
  Mix_Volume(channel, sound->volume);
  if (sound->stream) return StartStream(*sound->stream, loop) ? 0 : -1;
  return Mix_PlayChannel(channel, sound->chunk, loop ? -1 : 0) == channel ? 0 : -1;
}

int StopSound(int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  for (int c = 0; c < sound->copies; ++c) Mix_HaltChannel(sound->firstChannel + c);
  if (sound->stream) CloseDecoder(*sound->stream);
  return 0;
}
