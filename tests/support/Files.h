#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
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

// A file's permission bits for its owner, its group and others, as the file system keeps them.
inline QFileDevice::Permissions permissionsOf(const QString& path) {
    return QFile::permissions(path) &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}
