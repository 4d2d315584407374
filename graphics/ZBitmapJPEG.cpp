// JPEG images through libjpeg-turbo. The library reports a failure through
// its error-exit procedure, which must not return; ours jumps back to the
// reader with the library's text, so no C++ exception crosses the library's
// frames. A stream failure inside the source manager is kept and rethrown.

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <exception>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "graphics/ZBitmap.h"
#include "io/ZStream.h"

namespace {

constexpr int64_t kJpegBufferSize = 4096;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

struct JpegSource {
    jpeg_source_mgr pub;
    ZStream* stream;
    JOCTET* buffer;
    int startOfFile;
    std::exception_ptr* failure; // a stream exception waiting to be rethrown
};

void ExitWithMessage(j_common_ptr info) {
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(info->err);
    err->pub.format_message(info, err->text);
    longjmp(err->jump, 1);
}

void InitSource(j_decompress_ptr info) {
    reinterpret_cast<JpegSource*>(info->src)->startOfFile = 1;
}

boolean FillInputBuffer(j_decompress_ptr info) {
    JpegSource* src = reinterpret_cast<JpegSource*>(info->src);
    int64_t got = 0;
    bool failed = false;
    try {
        got = src->stream->Read(src->buffer, kJpegBufferSize);
    } catch (...) {
        *src->failure = std::current_exception();
        failed = true;
    }
    if (failed) {
        info->err->msg_code = JERR_INPUT_EOF;
        info->err->error_exit((j_common_ptr)info);
    }
    if (got <= 0) {
        if (src->startOfFile) {
            info->err->msg_code = JERR_INPUT_EMPTY;
            info->err->error_exit((j_common_ptr)info);
        }
        info->err->msg_code = JWRN_JPEG_EOF;
        info->err->emit_message((j_common_ptr)info, -1);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = (size_t)got;
    src->startOfFile = 0;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    JpegSource* src = reinterpret_cast<JpegSource*>(info->src);
    while (count > (long)src->pub.bytes_in_buffer) {
        count -= (long)src->pub.bytes_in_buffer;
        FillInputBuffer(info);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= (size_t)count;
}

void TermSource(j_decompress_ptr) {}

enum class JpegResult { kDecoded, kFailed, kOtherSize };

// Everything that may end in a long jump; only trivially destructible locals.
JpegResult DecodeJpeg(jpeg_decompress_struct& info, JpegErrorManager& err, ZStream& stream,
                      std::exception_ptr& failure, const ZSize* expected, ZBitmap& bitmap) {
    if (setjmp(err.jump)) return JpegResult::kFailed;
    if (!info.src) {
        info.src = (jpeg_source_mgr*)(*info.mem->alloc_small)((j_common_ptr)&info, JPOOL_PERMANENT,
                                                              sizeof(JpegSource));
        JpegSource* src = reinterpret_cast<JpegSource*>(info.src);
        src->buffer =
            (JOCTET*)(*info.mem->alloc_small)((j_common_ptr)&info, JPOOL_PERMANENT, kJpegBufferSize);
    }
    JpegSource* src = reinterpret_cast<JpegSource*>(info.src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    src->stream = &stream;
    src->failure = &failure;

    jpeg_read_header(&info, TRUE);
    // A few header bytes can declare a huge image: where the size is known
    // beforehand, another one is refused before anything is allocated.
    if (expected &&
        ((int64_t)info.image_width != expected->width || (int64_t)info.image_height != expected->height))
        return JpegResult::kOtherSize;
    // Grey images are widened by the library; rows come out as B, G, R and
    // an opaque fourth byte, the bitmap's memory order.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) {
        info.err->msg_code = JERR_CONVERSION_NOTIMPL;
        info.err->error_exit((j_common_ptr)&info);
    }
    bitmap.SetSize(ZSize{(int32_t)info.output_width, (int32_t)info.output_height});
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = (JSAMPROW)bitmap.GetRow((int32_t)info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return JpegResult::kDecoded;
}

// Owns the decompressor.
struct JpegState {
    jpeg_decompress_struct info;
    JpegErrorManager err;
    JpegState() {
        info.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = ExitWithMessage;
        err.text[0] = 0;
        jpeg_create_decompress(&info);
    }
    ~JpegState() { jpeg_destroy_decompress(&info); }
    JpegState(const JpegState&) = delete;
    JpegState& operator=(const JpegState&) = delete;
};

} // namespace

void ZBitmap::LoadJPEG(ZStream& stream) {
    LoadJPEGOfSize(stream, nullptr);
}

bool ZBitmap::LoadJPEGOfSize(ZStream& stream, const ZSize* expected) {
    JpegState state;
    std::exception_ptr failure;
    // The size check of SetSize throws from our own frame, never the library's.
    const JpegResult result = DecodeJpeg(state.info, state.err, stream, failure, expected, *this);
    if (result == JpegResult::kOtherSize) return false;
    if (result == JpegResult::kFailed) {
        if (failure) std::rethrow_exception(failure);
        throw ZException(
            ZFormatter(ZString("Error loading JPEG file - {0}")).Arg(ZString::FromUTF8(state.err.text)));
    }
    ResetClipRect();
    SetChanged();
    return true;
}
