/* A stand-in for NVIDIA's management library, built in several variants so
   the loader's paths can be tried on machines without a GPU. */
#ifndef FAKE_INIT_RESULT
#define FAKE_INIT_RESULT 0
#endif
#ifndef FAKE_DEVICE_RESULT
#define FAKE_DEVICE_RESULT 0
#endif

struct utilization {
  unsigned int gpu;
  unsigned int memory;
};

static int device_token;

int nvmlInit_v2(void) { return FAKE_INIT_RESULT; }

int nvmlDeviceGetHandleByIndex_v2(unsigned int index, void** device) {
  if (FAKE_DEVICE_RESULT != 0 || index != 0) return FAKE_DEVICE_RESULT ? FAKE_DEVICE_RESULT : 2;
  *device = &device_token;
  return 0;
}

#ifndef FAKE_WITHOUT_UTILIZATION
int nvmlDeviceGetUtilizationRates(void* device, struct utilization* rates) {
  if (device != &device_token) return 1;
  rates->gpu = 37;
  rates->memory = 12;
  return 0;
}
#endif

int nvmlShutdown(void) { return 0; }
