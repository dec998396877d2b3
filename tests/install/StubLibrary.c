/* A stand-in for the adapter maker's library, for the release's check of its exports only: it
   is never loaded. The .def file of each build decides which exports it has. */
void *InstallTelvarion(void) { return 0; }
void UninstallTelvarion(void) {}
void GetVolumes(int *speaker, int *mic) { (void)speaker; (void)mic; }
void SetVolumes(int speaker, int mic) { (void)speaker; (void)mic; }
