import { useCallback, useEffect, useState } from 'react';
import type { ChatApi } from '../chat/ChatApi';
import type { ConnectionMonitor } from '../connection/ConnectionMonitor';
import { errorMessage } from '../chat/errorMessage';
import { chatApi } from '../session/backend';
import { useOnReconnect } from '../connection/useConnection';
import { ErrorBanner } from '../shared/ErrorBanner';
import { Spinner } from '../shared/Spinner';
import {
  flip,
  isOn,
  preferenceSwitches,
  readPreferences,
  type PreferenceKey,
  type Preferences,
} from './preferences';

/** The e-mail notification switches: loaded on showing, each flip optimistic and rolled back on failure. */
export function NotificationPreferences({
  api = chatApi,
  monitor,
}: {
  api?: ChatApi;
  monitor?: ConnectionMonitor;
}) {
  const [preferences, setPreferences] = useState<Preferences | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saveError, setSaveError] = useState<string | null>(null);

  const load = useCallback(async () => {
    setLoadError(null);
    try {
      const loaded = readPreferences(await api.get('/me/notification-preferences'));
      if (!loaded) throw new Error('Something went wrong. Please try again.');
      setPreferences(loaded);
    } catch (thrown) {
      setLoadError(errorMessage(thrown));
    }
  }, [api]);

  useEffect(() => {
    // load sets state only after the network answers, never synchronously.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
  }, [load]);

  // A load that failed for want of a connection is tried again once the connection returns.
  useOnReconnect(() => {
    if (!preferences && loadError) void load();
  }, monitor);

  async function change(key: PreferenceKey, on: boolean) {
    if (!preferences) return;
    const before = preferences;
    const { next, body } = flip(before, key, on);
    setPreferences(next);
    setSaveError(null);
    try {
      await api.post('/me/notification-preferences', body);
    } catch (thrown) {
      setPreferences(before);
      setSaveError(errorMessage(thrown));
    }
  }

  if (!preferences) {
    if (loadError) {
      return <ErrorBanner message={loadError} onRetry={() => void load()} />;
    }
    return (
      <div className="flex justify-center py-4 text-neutral-500">
        <Spinner size={20} label="Loading preferences" />
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-3">
      {saveError && <ErrorBanner message={saveError} />}
      {preferenceSwitches.map(({ key, label, hint }) => {
        const on = isOn(preferences, key);
        return (
          <div key={key} className="flex items-start justify-between gap-4">
            <div>
              <p id={`pref-${key}`} className="text-sm font-semibold">
                {label}
              </p>
              {hint && <p className="text-xs text-neutral-600">{hint}</p>}
            </div>
            <button
              type="button"
              role="switch"
              aria-checked={on}
              aria-labelledby={`pref-${key}`}
              onClick={() => void change(key, !on)}
              className={`relative h-6 w-10 shrink-0 rounded-full transition-colors ${
                on ? 'bg-brand-600' : 'bg-neutral-300'
              }`}
            >
              <span
                aria-hidden
                className={`absolute top-0.5 size-5 rounded-full bg-white shadow transition-all ${
                  on ? 'left-[1.125rem]' : 'left-0.5'
                }`}
              />
            </button>
          </div>
        );
      })}
    </div>
  );
}
