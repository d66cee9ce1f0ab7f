#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

// A file's bytes as a test left them, or a marker that no test writes when the file is missing.
inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// Creates or empties the file and writes the bytes, failing the test when it cannot.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The German record of the men's shoes EU 42 into US, saved at 09.07.2017 14:05:33 with an empty note.
inline const QByteArray germanRecord = "\r\n"
                                       "Datum: 09.07.2017 14:05:33\r\n"
                                       "\r\n"
                                       " - Information f\xC3\xBCr:\tMann\r\n"
                                       " - Gew\xC3\xA4hltes Objekt:\tSchuhe\r\n"
                                       " - Bekannte Daten:\t42 [EU]\r\n"
                                       " - Gesuchte Daten:\t9 [US]\r\n"
                                       " - Notiz:\t\t\r\n"
                                       "\r\n"
                                       "-----------------------------------\r\n";

// Three records of an earlier day, each with a note, as a file holds them before a save adds to it or
// replaces it.
inline const QByteArray earlierRecords =
    QByteArray(germanRecord).replace("Notiz:\t\t", "Notiz:\t\tfr\xC3\xBCher").repeated(3);

// The files in a folder by name, the hidden ones among them, as a save may leave a hidden copy.
inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Gives or takes away the owner's permission to write into a folder: without it the folder takes no new
// files and none of its names can change, while the files already in it can still be written.
inline void allowWritingInto(const QString& folder, bool allowed) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      (allowed ? QFileDevice::WriteOwner : QFileDevice::Permissions()));
}

// A file's permission bits for its owner, its group and others, as the file system keeps them.
inline QFileDevice::Permissions permissionsOf(const QString& path) {
    return QFile::permissions(path) &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}
