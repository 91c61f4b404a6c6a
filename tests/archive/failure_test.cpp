// Where an archive lives, and what the user reads when it cannot be used.
#include <sys/stat.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "archive/schema.h"
#include "archive/texts.h"
#include "archive/values.h"
#include "readings.h"
#include "scratch.h"

namespace vernoll::archive::test {
namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

struct LocationCase {
    const char* text;
    bool valid;
    Location::Kind kind;
    const char *user, *password, *host, *database;
    int port;
    const char* display;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ParseLocation, TellsFilesFromServersAndNeverShowsThePassword) {
    const LocationCase& c = GetParam();
    const std::optional<Location> got = parseLocation(QString::fromUtf8(c.text));
    ASSERT_EQ(got.has_value(), c.valid);
    if (!got) {
        EXPECT_EQ(withoutPassword(QString::fromUtf8(c.text)), utf8(c.display));
        return;
    }
    EXPECT_EQ(got->kind, c.kind);
    EXPECT_EQ(got->display(), utf8(c.display));
    if (c.kind == Location::Kind::SQLite) {
        EXPECT_EQ(got->path, utf8(c.text));
        return;
    }
    EXPECT_EQ(got->user, utf8(c.user));
    EXPECT_EQ(got->password, utf8(c.password));
    EXPECT_EQ(got->host, utf8(c.host));
    EXPECT_EQ(got->database, utf8(c.database));
    EXPECT_EQ(got->port, c.port);
}

constexpr auto kFile = Location::Kind::SQLite;
constexpr auto kServer = Location::Kind::PostgreSQL;

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseLocation,
    ::testing::Values(LocationCase{"/var/lib/vernoll/archivo.sqlite", true, kFile, "", "", "", "",
                                   0, "/var/lib/vernoll/archivo.sqlite"},
                      LocationCase{"estaciones 2026.sqlite", true, kFile, "", "", "", "", 0,
                                   "estaciones 2026.sqlite"},
                      LocationCase{"postgresql://tecnico:cl%40ve@servidor:6543/estaciones", true,
                                   kServer, "tecnico", "cl@ve", "servidor", "estaciones", 6543,
                                   "postgresql://tecnico@servidor:6543/estaciones"},
                      LocationCase{"postgres://tecnico@127.0.0.1/estaciones", true, kServer,
                                   "tecnico", "", "127.0.0.1", "estaciones", 5432,
                                   "postgresql://tecnico@127.0.0.1:5432/estaciones"},
                      // Not URLs the archive can use; the password still never shows.
                      LocationCase{"postgresql://servidor/estaciones", false, kServer, "", "", "",
                                   "", 0, "postgresql://servidor/estaciones"},
                      LocationCase{"postgresql://tecnico:secreta@servidor/", false, kServer, "", "",
                                   "", "", 0, "postgresql://tecnico@servidor/"},
                      LocationCase{"postgresql://tecnico:se@c:reta@servidor/e?sslmode=disable",
                                   false, kServer, "", "", "", "", 0,
                                   "postgresql://tecnico@servidor/e?sslmode=disable"},
                      LocationCase{"", false, kFile, "", "", "", "", 0, ""}));

TEST(DefaultLocation, IsTheSharedDataFolderUnlessTheEnvironmentNamesAnother) {
    vernoll::test::ensureApp();
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qunsetenv(kArchiveVariable);
    const QString shared = home.filePath(QStringLiteral("vernoll/archivo.sqlite"));
    const QString named = home.filePath(QStringLiteral("otro.sqlite"));
    const QString given = home.filePath(QStringLiteral("dado.sqlite"));

    Archive archive;
    ASSERT_TRUE(archive.open(QString(), Archive::Access::Read)) << archive.error().toStdString();
    EXPECT_EQ(archive.location(), shared);
    EXPECT_TRUE(QFileInfo::exists(shared));  // its folder made on the way

    qputenv(kArchiveVariable, named.toUtf8());
    ASSERT_TRUE(archive.open(QString(), Archive::Access::Update));
    EXPECT_EQ(archive.location(), named);
    ASSERT_TRUE(archive.open(given, Archive::Access::Update));
    EXPECT_EQ(archive.location(), given);
    qunsetenv(kArchiveVariable);
}

// Runs a scope with the permissions of an ordinary account: root writes into read-only files
// and folders. Real, effective and saved ids, so that both SQLite and the file checks see it.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (geteuid() == 0) switched_ = setresuid(65534, 65534, 0) == 0;
    }
    ~AsOrdinaryUser() {
        if (switched_ && setresuid(0, 0, 0) != 0) std::abort();
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool switched_ = false;
};

// A scene in a temporary folder: returns the location to open, holds what must stay open
// meanwhile, and the reason the failure must give.
struct Scene {
    Scene() = default;
    Scene(QString l, QString r, bool u = false, std::shared_ptr<void> h = {})
        : location(std::move(l)), reason(std::move(r)), asOrdinaryUser(u), hold(std::move(h)) {}
    QString location;
    QString reason;
    bool asOrdinaryUser = false;
    std::shared_ptr<void> hold;
};

QString makeArchive(const QString& folder) {
    const QString path = folder + QStringLiteral("/archivo.sqlite");
    Archive archive;
    if (!archive.open(path, Archive::Access::Update))
        ADD_FAILURE() << "could not make " << path.toStdString();
    return path;
}

struct FailureCase {
    const char* name;
    Archive::Access access;
    std::function<Scene(const QString& folder)> scene;
};

const FailureCase kFailures[] = {
    {"Corrupt", Archive::Access::Update,
     [](const QString& folder) {
         const QString path = folder + QStringLiteral("/archivo.sqlite");
         QFile f(path);
         if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(8192, 'x'));
         return Scene{path, utf8(texts::kCorrupt)};
     }},
    {"NotAnArchive", Archive::Access::Update,
     [](const QString& folder) {
         const QString path = folder + QStringLiteral("/fotos.sqlite");
         Raw(path).run(QStringLiteral("CREATE TABLE fotos (nombre TEXT)"));
         return Scene{path, utf8(texts::kNotAnArchive)};
     }},
    {"NewerSchema", Archive::Access::Read,
     [](const QString& folder) {
         const QString path = makeArchive(folder);
         Raw(path).run(QStringLiteral("UPDATE schema_version SET version = 99"));
         return Scene{path, utf8(texts::kNewerSchema).arg(99).arg(currentSchemaVersion())};
     }},
    {"MissingFolder", Archive::Access::Update,
     [](const QString& folder) {
         return Scene{folder + QStringLiteral("/falta/archivo.sqlite"),
                      utf8(texts::kMissingFolder).arg(folder + QStringLiteral("/falta"))};
     }},
    {"MissingFileToRead", Archive::Access::Read,
     [](const QString& folder) {
         return Scene{folder + QStringLiteral("/archivo.sqlite"), utf8(texts::kMissingFile)};
     }},
    {"AFolderWhereTheFileShouldBe", Archive::Access::Update,
     [](const QString& folder) {
         QDir(folder).mkdir(QStringLiteral("archivo.sqlite"));
         return Scene{folder + QStringLiteral("/archivo.sqlite"), utf8(texts::kIsFolder)};
     }},
    {"Locked", Archive::Access::Update,
     [](const QString& folder) {
         const QString path = makeArchive(folder);
         auto other = std::make_shared<Raw>(path);
         other->run(QStringLiteral("BEGIN IMMEDIATE"));
         return Scene{path, utf8(texts::kLocked), false, other};
     }},
    {"ReadOnlyFile", Archive::Access::Update,
     [](const QString& folder) {
         const QString path = makeArchive(folder);
         chmod(QFile::encodeName(folder).constData(), 0777);
         chmod(QFile::encodeName(path).constData(), 0444);
         return Scene{path, utf8(texts::kReadOnlyFile), true};
     }},
    {"ReadOnlyFolder", Archive::Access::Update,
     [](const QString& folder) {
         const QString path = makeArchive(folder);
         chmod(QFile::encodeName(path).constData(), 0666);
         chmod(QFile::encodeName(folder).constData(), 0555);
         return Scene{path, utf8(texts::kReadOnlyFolder).arg(folder), true};
     }},
    // A reader that cannot write the file cannot bring it to the current schema either.
    {"OlderSchemaReadOnly", Archive::Access::Read,
     [](const QString& folder) {
         const QString path = makeArchive(folder);
         Raw(path).run(QStringLiteral("UPDATE schema_version SET version = 4"));
         chmod(QFile::encodeName(path).constData(), 0444);
         chmod(QFile::encodeName(folder).constData(), 0555);
         return Scene{path, utf8(texts::kOlderSchema).arg(4).arg(currentSchemaVersion()), true};
     }},
    {"ServerUnreachable", Archive::Access::Update,
     [](const QString&) {
         return Scene{QStringLiteral("postgresql://vernoll:s3cr3t@127.0.0.1:1/estaciones"),
                      utf8(texts::kServerUnreachable)};
     }},
    {"ServerUrlWithoutHost", Archive::Access::Update,
     [](const QString&) {
         return Scene{QStringLiteral("postgresql://vernoll:s3cr3t@/estaciones"),
                      utf8(texts::kBadUrl)};
     }},
    {"ServerRefuses", Archive::Access::Read,
     [](const QString&) {
         const TestServer server = testServer();
         if (server.url.isEmpty()) return Scene{};
         QUrl url(server.url);
         url.setPassword(QStringLiteral("s3cr3t"));
         url.setPath(QStringLiteral("/no_existe"));
         return Scene{url.toString(), utf8(texts::kServerRefused)};
     }},
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class Failure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failure, SaysWhatFailedAndWhyAndNeverThePassword) {
    const FailureCase& c = GetParam();
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    chmod(QFile::encodeName(folder).constData(), 0755);
    Scene scene = c.scene(folder);
    if (scene.location.isEmpty()) GTEST_SKIP() << testServer().whyNone.toStdString();

    QString error;
    {
        std::optional<AsOrdinaryUser> user;
        if (scene.asOrdinaryUser) user.emplace();
        Archive archive;
        Archive::Options options;
        options.busyTimeoutMs = 50;
        const std::vector<Reading> readings = steps(0, 3);
        if (archive.open(scene.location, c.access, options)) {
            EXPECT_EQ(c.access, Archive::Access::Update) << "opened to read";
            EXPECT_FALSE(archive.store(download(readings)));
        }
        error = archive.error();
    }
    chmod(QFile::encodeName(folder).constData(), 0755);

    const std::optional<Location> where = parseLocation(scene.location);
    const QString shown = where ? where->display() : withoutPassword(scene.location);
    const char* opening =
        c.access == Archive::Access::Update ? texts::kUpdateFailed : texts::kReadFailed;
    EXPECT_TRUE(error.startsWith(utf8(opening).arg(shown, scene.reason))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String("s3cr3t"))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scenes, Failure, ::testing::ValuesIn(kFailures),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ValuesEncoding, OneEncodingPerSetOfValues) {
    using V = std::vector<std::optional<float>>;
    std::vector<V> sets = {{}, {std::nullopt}, {0.0F}, {-0.0F}, {1.5F, std::nullopt, -260.4F}};
    V nine(9);
    nine[8] = 7.0F;
    sets.push_back(nine);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const QByteArray bytes = encodeValues(sets[i]);
        EXPECT_EQ(decodeValues(bytes), sets[i]) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(encodeValues(sets[j]), bytes) << i << j;
    }
    // Bytes no set of values encodes to.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray::fromHex("0100"), QByteArray::fromHex("010200000000"),
          QByteArray::fromHex("010000000080"), QByteArray::fromHex("02030000c03f")})
        EXPECT_FALSE(decodeValues(bad)) << bad.toHex().toStdString();
}

// A read that meets damaged pages part way is no read: the readings and their export fail
// with the reason, however many rows came before.
TEST(DamagedArchive, AReadThatFailsPartWayFailsWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archivo.sqlite"));
    {
        Archive archive;
        ASSERT_TRUE(archive.open(path, Archive::Access::Update)) << archive.error().toStdString();
        const std::vector<Reading> many = steps(0, 4999);
        ASSERT_TRUE(archive.store(download(many))) << archive.error().toStdString();
    }
    {
        // The readings' pages, not the first ones that say what the file is.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        ASSERT_GT(size, 64 * 1024);
        file.seek(size / 2);
        file.write(QByteArray(8192, '\x5a'));
    }
    Archive archive;
    ASSERT_TRUE(archive.open(path, Archive::Access::Read)) << archive.error().toStdString();
    EXPECT_FALSE(archive.readings(kSerial, {}, {}));
    EXPECT_TRUE(archive.error().contains(QString::fromUtf8(texts::kCorrupt)))
        << archive.error().toStdString();
    EXPECT_FALSE(archive.exportCsv(kSerial, {}, {}));
}

}  // namespace
}  // namespace vernoll::archive::test
