// audio_load FILE: loads the file with ZAudioSamples::LoadFromFile and exits,
// 0 when it held samples. audio_bench times it as a fresh process against the
// Debian tools decoding the same file.

#include <cstdio>

#include "audio/ZAudioSamples.h"
#include "base/ZException.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: audio_load FILE\n");
        return 2;
    }
    try {
        ZAudioSamples s;
        s.LoadFromFile(ZString::FromUTF8(argv[1]));
        return s.Length > 0 ? 0 : 1;
    } catch (const ZException& e) {
        std::fprintf(stderr, "audio_load: %s\n", e.GetMessage().ToStdString().c_str());
        return 1;
    }
}
