#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace vernoll::archive {

// Where an archive lives: a SQLite file, or a database on a PostgreSQL server that several
// technicians share.
struct Location {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString path;  // SQLite: the file
    // PostgreSQL: postgresql://USER[:PASSWORD]@HOST[:PORT]/DB, percent-decoded.
    QString user, password, host, database;
    int port = 5432;

    // The location as messages and results show it: the file path, or the URL without its
    // password.
    QString display() const;
};

// The environment variable that names the archive when no location is given.
inline constexpr char kArchiveVariable[] = "VERNOLL_ARCHIVE";

// The folder shared by the window and the command line for the program's data (the archive
// and the "descargas" folder of download copies): ~/.local/share/vernoll on Linux, whatever
// each program's own application name is.
QString dataFolder();

// The folder of the download copies: "descargas" in dataFolder().
QString downloadsFolder();

// The default archive file: "archivo.sqlite" in dataFolder().
QString defaultArchivePath();

// The location a front end uses: `given` when not empty, else $VERNOLL_ARCHIVE when set and
// not empty, else the default file.
QString chosenLocation(const QString& given);

// Parses a location text: "postgresql://" (or "postgres://") opens a server URL, anything else
// is a file path. Nothing for a server URL without a host, a user or a database.
std::optional<Location> parseLocation(const QString& text);

// The text a location was given as, with the password of a server URL removed, for messages
// about a text that did not parse.
QString withoutPassword(const QString& text);

}  // namespace vernoll::archive
