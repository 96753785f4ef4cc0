#pragma once
// The JPEG library reports a fatal error by calling error_exit, which must
// not return: it jumps back to the setjmp of the coder's call, with only
// library frames in between.

#include <csetjmp>
#include <cstdio>

// The library's header wants FILE and size_t declared first.
#include <jpeglib.h>

struct VNImageFilesJpegFailure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The error_exit of a manager that is the first member of a
// VNImageFilesJpegFailure: keeps the message and jumps.
inline void VNImageFilesJpegErrorExit(j_common_ptr info)
{
    VNImageFilesJpegFailure* failure = reinterpret_cast<VNImageFilesJpegFailure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}
