// Loading audio files: the reader by extension, the fallback chain, and the
// file forms of the stream readers.

#include <cctype>
#include <memory>
#include <string>

#include "audio/ZAudioCustomChunks.h"
#include "audio/ZAudioSamples.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "io/ZFileStream.h"
#include "platform/kernel/Files.h"

namespace {

// Opens a file for reading. Only regular files: a FIFO or device named in
// stored settings would block or never end, so it fails like a missing file.
std::unique_ptr<ZFileStream> OpenAudioFile(const ZString& fileName) {
    platform::EntryFacts facts;
    const std::string path = fileName.ToStdString();
    // An empty path, or one whose facts cannot be had, passes this test and is left to ZFileStream
    // to open.
    if (!path.empty() && platform::GetEntryFacts(path, facts) && facts.kind != platform::EntryKind::File)
        throw ZException(
            ZFormat(ZString("File \"{0}\" could not be opened. Make sure that it exists.\nError: "
                            "\"{1}\"."),
                    fileName, ZString("Not a regular file.")),
            kZErrOpen);
    return std::make_unique<ZFileStream>(fileName, kZFileRead);
}

// Takes what follows the last dot, in lower case: "Kit.WAV" gives "wav", and a name without a dot
// gives an empty string. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF.
std::string LowerExtension(const ZString& fileName) {
    const std::string name = fileName.ToStdString();
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& ch : ext)
        ch = (char)std::tolower((unsigned char)ch);
    return ext;
}

} // namespace

void ZAudioSamples::LoadWAVFile(const ZString& fileName) {
    auto stream = OpenAudioFile(fileName);
    LoadWAV(*stream);
    LoadCustomChunks(*stream);
}

void ZAudioSamples::LoadCustomChunks(ZStream& stream) {
    CatchAll("Load custom chunks", [&] {
        // LoadWAV has already moved the stream, and ZAudioCustomChunks::Load expects to start at
        // the WAVE header.
        stream.Seek(0, 0);
        // The new object is in place before it is filled, so chunks read ahead of an error remain
        // available in it.
        CustomChunks = std::make_unique<ZAudioCustomChunks>();
        CustomChunks->Load(stream);
    });
}

void ZAudioSamples::LoadAIFFFile(const ZString& fileName) {
    auto stream = OpenAudioFile(fileName);
    LoadAIFF(*stream);
}

void ZAudioSamples::LoadZAFFile(const ZString& fileName) {
    auto stream = OpenAudioFile(fileName);
    LoadZAF(*stream);
}

void ZAudioSamples::LoadFLACFile(const ZString& fileName, int32_t sampleLimit) {
    auto stream = OpenAudioFile(fileName);
    LoadFLAC(*stream, sampleLimit);
}

void ZAudioSamples::LoadMP3File(const ZString& fileName) {
    auto stream = OpenAudioFile(fileName);
    LoadMP3(*stream);
}

// A known extension goes straight to its reader, whose exception reaches the caller with its own
// message. Any other extension has the readers tried in turn until one accepts the file.
void ZAudioSamples::LoadFromFile(const ZString& fileName) {
    const std::string ext = LowerExtension(fileName);
    if (ext == "wav") return LoadWAVFile(fileName);
    // Matches on the first three letters, so "aif", "aiff" and "aifc" all come here.
    if (ext.compare(0, 3, "aif") == 0) return LoadAIFFFile(fileName);
    if (ext == "zaf") return LoadZAFFile(fileName);
    if (ext == "flac") return LoadFLACFile(fileName, kNoSampleLimit);
    if (ext == "mp3") return LoadMP3File(fileName);

    const bool mpeg = ext == "mpg" || ext == "mpeg";
    using Reader = void (*)(ZAudioSamples&, const ZString&);
    // The order matters: the MP3 reader stands last so that the count below can leave it out.
    const Reader readers[] = {
        [](ZAudioSamples& s, const ZString& f) { s.LoadWAVFile(f); },
        [](ZAudioSamples& s, const ZString& f) { s.LoadAIFFFile(f); },
        [](ZAudioSamples& s, const ZString& f) { s.LoadZAFFile(f); },
        [](ZAudioSamples& s, const ZString& f) { s.LoadFLACFile(f, kNoSampleLimit); },
        [](ZAudioSamples& s, const ZString& f) { s.LoadMP3File(f); },
    };
    // Only "mpg" and "mpeg" reach the MP3 reader here; a file named "x.dat" gets the first four.
    const int count = mpeg ? 5 : 4;
    bool loaded = false;
    for (int i = 0; i < count && !loaded; ++i) {
        // A ZException means that this reader refused the file, and the next one is tried; other
        // exception types leave the loop. Each reader opens the file anew, so none depends on
        // where the last one stopped. An open that fails is swallowed here too, and ends in the
        // unknown format message when it fails for every reader tried.
        try {
            readers[i](*this, fileName);
            loaded = true;
        } catch (const ZException&) {
        }
    }
    if (!loaded) throw ZException(ZFormat(ZString("Unknown audio format {0}."), fileName), kZErrGeneral);
    // A reader may accept a file that holds no samples, so success in the loop alone is not
    // enough.
    if (Length < 1) throw ZException(ZString("Empty audio file."), kZErrGeneral);
}
