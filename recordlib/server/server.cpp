// libtessadeck: the record library as an in-process component server.

#include "library.hpp"

COM_SERVER_EXPORTS(::tessadeck::typeLibrary())
