/*
 * Redirects the settings folder through the process environment and lowers the thread's
 * file-system ids, each for one object's lifetime. Both destructors undo only what their
 * constructors found or changed, by way of hadPrevious_ and switched_. The effective uid stays as
 * it was throughout.
 */
#include "config_folder.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include <QFile>

namespace partivo::testing {

namespace {
constexpr const char* kVariable = "PARTIVO_CONFIG_DIR";
constexpr uid_t kNobody = 65534;
}  // namespace

ScopedConfigFolder::ScopedConfigFolder() : hadPrevious_(qEnvironmentVariableIsSet(kVariable)) {
    previous_ = qgetenv(kVariable);
    if (dir_.isValid()) qputenv(kVariable, dir_.path().toLocal8Bit());
}

ScopedConfigFolder::~ScopedConfigFolder() {
    // qgetenv gives the same empty bytes for an unset variable as for one set to nothing, so the
    // flag decides between restoring and removing.
    if (hadPrevious_)
        qputenv(kVariable, previous_);
    else
        qunsetenv(kVariable);
}

QByteArray ScopedConfigFolder::Read(const QString& name) const {
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

bool ScopedConfigFolder::Write(const QString& name, const QByteArray& bytes) const {
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size();
}

OrdinaryUserRights::OrdinaryUserRights() {
    if (::geteuid() != 0) return;
    // Leaving file-system uid 0 drops the capabilities that let root write anywhere.
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
    switched_ = true;
}

// As root, call this before an OrdinaryUserRights object exists: lowering the file-system uid also
// takes away the right to chown, although geteuid() still gives 0.
bool OrdinaryUserRights::HandOver(const QString& path) {
    if (::geteuid() != 0) return true;
    return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

OrdinaryUserRights::~OrdinaryUserRights() {
    if (!switched_) return;
    ::setfsuid(0);
    ::setfsgid(0);
}

}  // namespace partivo::testing
