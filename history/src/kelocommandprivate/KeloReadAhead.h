#pragma once
// Reads from another device in pieces that grow. Every read of the file
// device is a trip to the file thread, and a tiled image is read as
// thousands of small records; through this device they cost a trip per
// piece. The first piece is small and each next one doubles up to a cap, so
// a mask or a small layer reads little more than its own records while a
// whole canvas still takes few trips. It keeps no buffer of QIODevice's
// own, so Consumed() is what its readers took.

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

#include <vector>

class KeloReadAhead : public QIODevice
{
public:
    explicit KeloReadAhead(QIODevice* source);

    bool isSequential() const override { return true; }
    qint64 Consumed() const { return m_consumed; }

    // The next size bytes into bytes; false when the source ends first.
    // Bytes that lie within one piece are not copied: bytes then points into
    // that piece, which is added to keep once, and stays valid as long as
    // keep's copy of it lives. A whole canvas's tiles would otherwise be
    // copied a second time into arrays of their own.
    bool Take(qint64 size, QByteArray& bytes, std::vector<QByteArray>& keep);
    // Passes over the next size bytes; false when the source ends first.
    bool Skip(qint64 size);

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // The next piece from the source; false at its end.
    bool NextPiece();

    QIODevice* m_source;
    QByteArray m_piece;
    qint64 m_at = 0;
    qint64 m_consumed = 0;
    qint64 m_nextPiece = 16 << 10;
    // Whether m_piece has been handed to a keep list: it is then never
    // overwritten, and the next piece gets memory of its own.
    bool m_pieceKept = false;
};
