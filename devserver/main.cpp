// velmio-devserver: the local chat service the client runs against in development and tests.
#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmio-devserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local Velmio chat service"));
    parser.addHelpOption();
    parser.process(application);
    return 0;
}
