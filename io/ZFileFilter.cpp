/*
 * Decides by the extension of a file name whether a filter takes the file. Each Add builds an
 * owned entry whose constructor splits and sorts the extension list once. Accepts passes a path's
 * extension to FindEntry, which tries the entries in the order they were added and relies on that
 * sorting. The functions at the end hand out shared filters.
 */
#include "io/ZFileFilter.h"

#include <memory>

#include "base/ZPath.h"

ZFileFilterEntry::ZFileFilterEntry(const ZString& desc, const ZString& list) : description(desc) {
    // Leaves the list empty, which FindEntry takes as "accepts every file". Without this return
    // the loop would add one empty extension, and the entry would match only names without one.
    if (list.IsEmpty()) return;
    // Unlike ZString::Split a trailing ';' yields an empty field here:
    // "wav;" lists "wav" and the empty extension of names without a dot.
    int32_t start = 0;
    for (;;) {
        int32_t semi = list.FindChar(';', start);
        if (semi < 0) {
            extensions.Add(list.Mid(start, list.Length() - start));
            break;
        }
        extensions.Add(list.Mid(start, semi - start));
        start = semi + 1;
    }
    extensions.Sort();
}

ZFileFilter::ZFileFilter(const ZString& extensions) {
    Add(ZString(), extensions);
}

ZFileFilter::ZFileFilter(const ZString& description, const ZString& extensions) {
    Add(description, extensions);
}

void ZFileFilter::Add(const ZString& description, const ZString& extensions) {
    entries.Add(std::make_unique<ZFileFilterEntry>(description, extensions));
}

void ZFileFilter::Add(const ZFileFilterEntry& entry) {
    entries.Add(std::make_unique<ZFileFilterEntry>(entry));
}

bool ZFileFilter::Accepts(const ZString& path) const {
    return FindEntry(GetFileExtension(path)) != nullptr;
}

const ZFileFilterEntry* ZFileFilter::FindEntry(const ZString& extension) const {
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const ZFileFilterEntry* e = entries.At(i);
        // Comes before the search, which needs at least one element. Such an entry also hides all
        // entries added after it.
        if (e->extensions.Count() == 0) return e;
        if (e->extensions.FindSorted(0, e->extensions.Count() - 1, extension) >= 0) return e;
    }
    return nullptr;
}

// Sorting decides, not the order written: for "wav;rf64;zaf;aif;aiff;mp3;flac" the result is
// "aif".
ZString ZFileFilter::GetDefaultExtension() const {
    for (int32_t i = 0; i < entries.Count(); ++i)
        if (entries.At(i)->extensions.Count() > 0) return entries.At(i)->extensions.At(0);
    return ZString();
}

int32_t ZFileFilter::GetExtensionCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < entries.Count(); ++i)
        n += entries.At(i)->extensions.Count();
    return n;
}

const ZFileFilter& GetAudioFileFilter() {
    static const ZFileFilter filter("Audio files", "wav;rf64;zaf;aif;aiff;mp3;flac");
    return filter;
}

const ZFileFilter& GetImageFileFilter() {
    static const ZFileFilter filter("Image files", "png;jpg;jpeg;tga;zimg");
    return filter;
}

const ZFileFilter& GetTextFileFilter() {
    static const ZFileFilter filter("Text files", "txt;rtf;doc;pdf");
    return filter;
}

const ZFileFilter& GetModelFileFilter() {
    static const ZFileFilter filter("Model files", "zmodel");
    return filter;
}
