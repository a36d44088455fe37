// velmio-cli: a headless front end over the library's services, for scripting and diagnosis.
#include "cli_runner.h"
#include "config/app_config.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmio-cli"));
    QCoreApplication::setApplicationVersion(velmio::AppConfig::fromBuild().version);
    return velmio::cli::CliRunner(application).run();
}
