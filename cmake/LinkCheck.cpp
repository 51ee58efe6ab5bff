// The program of a layer's link check (tolvane_add_layer in the top-level CMakeLists.txt): it is
// linked with every object of the layer and the layers below, and never run. That it links at all
// is the check: a call from the layer up the ladder has no definition to link to.
int main() {
    return 0;
}
