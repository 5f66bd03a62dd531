# Sourced by the build scripts: the compiler launcher for CMake, in the array `launcher`.
# ccache where the machine has it; the project does not install it, so a machine set up
# by these scripts alone builds without.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
