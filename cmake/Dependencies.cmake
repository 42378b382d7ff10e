find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network PrintSupport HttpServer)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GMP REQUIRED IMPORTED_TARGET gmp gmpxx)

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
# CUPS for raw and direct printing; the session bus for the touch keyboard.
find_package(Cups REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
# Picture shrinking and the support bundle's zipping run in worker threads; QuaZip writes the bundle.
find_package(Qt6 6.4 REQUIRED COMPONENTS Concurrent)
find_package(QuaZip-Qt6 REQUIRED)
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
# gzip bodies of the legacy service.
find_package(ZLIB REQUIRED)
# The counter lock keeps its device session and staff bundle in the keyring.
find_package(Qt6Keychain REQUIRED)
