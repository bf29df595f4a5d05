/** The storage interface the backend library persists its session through. */
export interface AsyncStorage {
  /** The value under `key`, or null. */
  getItem(key: string): Promise<string | null>;
  /** Stores `value` under `key`. */
  setItem(key: string, value: string): Promise<void>;
  /** Deletes `key`. */
  removeItem(key: string): Promise<void>;
}
