// Checking for, downloading and installing signed updates.
import { invoke } from './core';
import { listen } from './event';

/** Progress of a download, as the updater reports it. */
export type DownloadEvent =
  | { event: 'Started' }
  | { event: 'Progress'; data: { chunkLength: number; contentLength?: number } }
  | { event: 'Finished' };

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

interface ProgressPayload {
  rid: number;
  event: DownloadEvent['event'];
  data?: { chunkLength: number; contentLength?: number };
}

/** An update the feed offers, newer than the running version. */
export class Update {
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  readonly body: string | null;
  readonly rawJson: Record<string, unknown>;
  private readonly rid: number;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.currentVersion = metadata.currentVersion;
    this.version = metadata.version;
    this.date = metadata.date;
    this.body = metadata.body;
    this.rawJson = metadata.rawJson;
  }

  /** Downloads the archive and verifies its signature. */
  download(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    return this.withProgress('plugin:updater|download', onEvent);
  }

  /** Installs a downloaded and verified archive. */
  async install(): Promise<void> {
    await invoke('plugin:updater|install', { rid: this.rid });
  }

  /** Downloads, verifies and installs in one step. */
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    return this.withProgress('plugin:updater|download_and_install', onEvent);
  }

  private async withProgress(
    command: string,
    onEvent?: (event: DownloadEvent) => void,
  ): Promise<void> {
    const stop = onEvent
      ? await listen<ProgressPayload>('updater://download-progress', ({ payload }) => {
          if (payload.rid === this.rid) onEvent(toDownloadEvent(payload));
        })
      : undefined;
    try {
      await invoke(command, { rid: this.rid });
    } finally {
      stop?.();
    }
  }
}

function toDownloadEvent(payload: ProgressPayload): DownloadEvent {
  if (payload.event === 'Progress') {
    return { event: 'Progress', data: payload.data ?? { chunkLength: 0 } };
  }
  return { event: payload.event };
}

/** Asks the feed for an update; null when the running version is current. */
export async function check(): Promise<Update | null> {
  const metadata = await invoke<UpdateMetadata | null>('plugin:updater|check');
  return metadata ? new Update(metadata) : null;
}
