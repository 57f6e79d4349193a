/* Plays a calling library: starts logging, sends event lines at several
 * priorities, a log packet and a few control-log records, then ends logging.
 * Run it with ZV_PROPERTIES_FILE and ZV_DIAG_SINK set (see the README). */
#include <stdio.h>
#include <zvutils.h>

int main(int argc, char **argv) {
  const char *controlLogPath = argc > 1 ? argv[1] : "control.log";
  zvLogInit(0x12); /* priority bits 16 and 2 */

  zvLogEventSimple(4, "CALL", 1, "call %s set up", "sip:alice@example.invalid");
  zvLogEventSimple(8, "CALL", 2, "camera open failed, retrying (%d%%)", 50);
  zvLogEventSimple(16, "VIDEO", 3, "decoder reset after %d lost frames", 7);
  zvLogEventSimple(32, "STATS", 4, "bitrate %d kbit/s", 512);

  const unsigned char packet[8] = {0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4};
  zvLogPacketSend(0x1234, packet, sizeof packet);

  FILE *stream = fopen(controlLogPath, "wb");
  if (stream != NULL) {
    fpControlLogs = stream;
    for (int i = 0; i < 3; ++i) zvControlLogging(i, 10 * i, 100 * i, -i, 0x7fffffff);
    fpControlLogs = NULL;
    fclose(stream);
    printf("3 control-log records (96 bytes) in %s\n", controlLogPath);
  }

  printf("call id of \"4294967297\": %u\n", zvLogEquipCallId("4294967297"));
  zvLogDeInit();
  return 0;
}
