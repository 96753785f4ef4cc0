/*
 * Turns a request posted from a handler into a Qt signal by way of a non-blocking pipe. Prepare
 * makes the pipe, Post writes one byte to it, and a notifier on the read end wakes OnReadable in
 * the event loop. Prepare has to succeed before an object is constructed, since the constructor
 * otherwise makes no notifier and Requested is never emitted.
 */
#include "VNTerminationRequest.h"

#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The pipe's ends, made once and never closed: a handler may write at any time.
int g_requestRead = -1;
int g_requestWrite = -1;
} // namespace

bool VNTerminationRequest::Prepare()
{
    if (g_requestWrite >= 0)
        return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_requestRead = ends[0];
    g_requestWrite = ends[1];
    return true;
}

void VNTerminationRequest::Post()
{
    if (g_requestWrite < 0)
        return;
    // The interrupted code may be about to test errno, so the write must leave it unchanged.
    const int savedErrno = errno;
    const char request = 1;
    // A full pipe already holds a request that is not read yet.
    while (::write(g_requestWrite, &request, 1) < 0 && errno == EINTR)
    {
    }
    errno = savedErrno;
}

VNTerminationRequest::VNTerminationRequest(QObject* parent)
    : QObject(parent)
{
    if (g_requestRead < 0)
        return;
    m_pNotifier = new QSocketNotifier(g_requestRead, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &VNTerminationRequest::OnReadable);
}

VNTerminationRequest::~VNTerminationRequest() = default;

void VNTerminationRequest::OnReadable()
{
    char buffer[64];
    bool requested = false;
    // Drains the pipe, so that several posts read together emit Requested once.
    for (;;)
    {
        const ssize_t size = ::read(g_requestRead, buffer, sizeof(buffer));
        if (size > 0)
        {
            requested = true;
            continue;
        }
        if (size < 0 && errno == EINTR)
            continue;
        break;
    }
    if (requested)
        emit Requested();
}
