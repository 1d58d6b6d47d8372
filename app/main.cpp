#include "app/ModMain.h"

int main(int argc, char** argv) { return desklab::Main(argc, argv); }
