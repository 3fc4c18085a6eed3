#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quil-run [options] FILE\n");
        return 2;
    }
    (void)argv;
    return 0;
}
