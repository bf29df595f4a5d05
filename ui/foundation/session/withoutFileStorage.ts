// Stands in for the backend library's file-storage client, which this UI never calls (files go
// through the chat service's upload addresses), so the client ships without its code.

/** The error class the backend library re-exports; nothing here raises it. */
export class StorageApiError extends Error {}

/** A storage client that refuses every use. */
export class StorageClient {
  /** Any call fails: file storage is not part of this build. */
  from(): never {
    throw new Error('The backend file-storage client is not part of this build.');
  }
}
