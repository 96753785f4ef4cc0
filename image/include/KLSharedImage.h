#pragma once
// An image that several objects look at while one owner may change or replace
// it: the image itself (it derives from T, so it serves wherever a T does) plus
// the read/write lock that guards it as a whole object. The tile locks of a
// KLImage still apply inside it.
//
// The owner changes or replaces the content only under the write lock; readers
// hold a plain pointer and take the read lock around every read of the pixels.
// The lock is not recursive: a thread must not take it twice. A copy of the
// content gets a new lock; the lock of another shared image is never copied.
//
// Instances in use: KLSharedImage<QImage>, KLSharedImage<KLImage<KLRGBA32i, 128, 128>>
// and KLSharedImage<KLImage<KLCMYKA, 128, 64>>; the includer brings T's header.

#include <QtCore/QReadWriteLock>

template <class T>
class KLSharedImage : public T
{
public:
    KLSharedImage() = default;
    // Shares the content as T's copy does (implicitly shared QImage pixels,
    // KLImage tiles) under a new, unlocked lock.
    explicit KLSharedImage(const T& image)
        : T(image)
    {
    }
    KLSharedImage(const KLSharedImage&) = delete;
    KLSharedImage& operator=(const KLSharedImage&) = delete;

    void LockForRead() { m_lock.lockForRead(); }
    void LockForWrite() { m_lock.lockForWrite(); }
    void Unlock() { m_lock.unlock(); }

protected:
    // Declared after T's own fields, so it is destroyed before them.
    QReadWriteLock m_lock;
};

// The shape that the read and the write locker share: the lock is taken at
// construction when there is an image, and the held flag makes Unlock and
// Relock safe to call in any order.
template <class T, bool Write>
class KLSharedImageLocker
{
public:
    KLSharedImageLocker(const KLSharedImageLocker&) = delete;
    KLSharedImageLocker& operator=(const KLSharedImageLocker&) = delete;

    void Unlock()
    {
        if (m_held && m_image)
        {
            m_image->Unlock();
            m_held = false;
        }
    }

    void Relock()
    {
        if (!m_held && m_image)
        {
            Lock();
            m_held = true;
        }
    }

protected:
    explicit KLSharedImageLocker(KLSharedImage<T>* image)
        : m_image(image)
    {
        Relock();
    }
    ~KLSharedImageLocker() { Unlock(); }

private:
    void Lock()
    {
        if constexpr (Write)
            m_image->LockForWrite();
        else
            m_image->LockForRead();
    }

    KLSharedImage<T>* m_image;
    bool m_held = false;
};

// Holds the read lock of a shared image (none for a null pointer) until Unlock
// or destruction.
template <class T>
class KLSharedImageLockerForRead : public KLSharedImageLocker<T, false>
{
public:
    explicit KLSharedImageLockerForRead(KLSharedImage<T>* image)
        : KLSharedImageLocker<T, false>(image)
    {
    }
};

// Holds the write lock of a shared image (none for a null pointer) until Unlock
// or destruction.
template <class T>
class KLSharedImageLockerForWrite : public KLSharedImageLocker<T, true>
{
public:
    explicit KLSharedImageLockerForWrite(KLSharedImage<T>* image)
        : KLSharedImageLocker<T, true>(image)
    {
    }
};
