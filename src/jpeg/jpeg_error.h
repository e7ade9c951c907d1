#pragma once

// libjpeg reports a fatal error by calling error_exit, which must not return.
// The only sound way out of C code is longjmp: every libjpeg call sequence
// runs inside one small function that does `if (setjmp(mgr.jump)) ...` and
// holds no C++ objects with destructors across the calls. That function then
// returns the message, and its C++ caller throws JpegError with it.

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installs the manager on a compress or decompress object: errors longjmp to
// mgr->jump with the formatted message in mgr->message; warnings are ignored.
inline jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager* mgr)
{
    jpeg_std_error(&mgr->pub);
    mgr->message[0] = '\0';
    mgr->pub.error_exit = [](j_common_ptr cinfo) {
        auto* self = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, self->message);
        std::longjmp(self->jump, 1);
    };
    mgr->pub.output_message = [](j_common_ptr) {};
    return &mgr->pub;
}

// A libjpeg failure, carrying libjpeg's own message.
class JpegError : public std::runtime_error {
public:
    explicit JpegError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};
