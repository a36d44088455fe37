// velmio-cli: a headless front end over the library's services, for scripting and diagnosis.
#include "config/app_config.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmio-cli"));
    const auto config = velmio::AppConfig::fromBuild();
    QCoreApplication::setApplicationVersion(config.version);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Headless Velmio client"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(application);
    return 0;
}
