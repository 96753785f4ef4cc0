#pragma once
// What a file task tells the reader about the size it makes: asked within the
// read, once the file's header gave the picture's size, for the least size
// the picture may be decoded at. It keeps the file's size for the task, so
// the file is opened and parsed once.

#include <QtCore/QObject>
#include <QtCore/QSize>

#include <functional>

class ProcessFileReadSize : public QObject
{
    Q_OBJECT
public:
    // least gives the least read size of a file of the size it is given.
    explicit ProcessFileReadSize(std::function<QSize(const QSize&)> least);

    Q_INVOKABLE QSize LeastReadSize(const QSize& fileSize);
    // The size the reader gave; invalid when it asked nothing.
    QSize GetFileSize() const { return m_fileSize; }

private:
    std::function<QSize(const QSize&)> m_least;
    QSize m_fileSize;
};
