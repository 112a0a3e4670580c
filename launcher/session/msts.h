#pragma once

#include <QObject>
#include <QString>

namespace vqts {

// The terminal services client hosted (invisibly) by the launcher window: the
// members the window sets before it calls Connect. On Linux the session runs
// in FreeRDP's xfreerdp, started as a process.
class Msts : public QObject
{
    Q_OBJECT
public:
    struct SecuredSettingsT
    {
        int FullScreen = 0;
    };

    explicit Msts(QObject *parent = nullptr);
    ~Msts() override;

    QString Server;
    QString UserName;
    // Non-zero when the secured settings (full screen) may be changed.
    int SecuredSettingsEnabled = 1;
    SecuredSettingsT SecuredSettings;
    int DesktopHeight = 0;
    int DesktopWidth = 0;
    QString FullScreenTitle;
    bool Visible = true;

    // Starts the session with the members as they stand; returns at once.
    virtual void Connect();

Q_SIGNALS:
    // The session ended, or could not start. `message` is the Spanish text to
    // show the user, empty after a normal end.
    void ended(const QString &message);
};

} // namespace vqts
