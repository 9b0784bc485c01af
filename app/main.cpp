#include <cstdio>

int main() {
    std::puts("Tivoza: the window is not built yet.");
    return 0;
}
