import { useCallback, useEffect, useState } from 'react';
import type { ChatApi } from '../chat/ChatApi';
import type { ConnectionMonitor } from '../connection/ConnectionMonitor';
import { errorMessage } from '../chat/errorMessage';
import { chatApi } from '../session/backend';
import { useOnReconnect } from '../connection/useConnection';
import { ErrorBanner } from '../shared/ErrorBanner';
import { Spinner } from '../shared/Spinner';
import { PreferenceRow } from './PreferenceRow';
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
    // The switches' place is held while they load, so "Sign out" and "Delete account" below
    // never move under the pointer when the answer arrives.
    return (
      <div className="grid">
        <div
          aria-hidden
          data-placeholder
          className="invisible col-start-1 row-start-1 flex flex-col gap-3"
        >
          {preferenceSwitches.map(({ key, label, hint }) => (
            <PreferenceRow
              key={key}
              label={label}
              hint={hint}
              control={<span className="h-6 w-10 shrink-0" />}
            />
          ))}
        </div>
        <div className="col-start-1 row-start-1 flex flex-col justify-center">
          {loadError ? (
            <ErrorBanner message={loadError} onRetry={() => void load()} />
          ) : (
            <div className="flex justify-center text-neutral-500">
              <Spinner size={20} label="Loading preferences" />
            </div>
          )}
        </div>
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-3">
      {saveError && <ErrorBanner message={saveError} />}
      {preferenceSwitches.map(({ key, label, hint }) => {
        const on = isOn(preferences, key);
        return (
          <PreferenceRow
            key={key}
            label={label}
            hint={hint}
            labelId={`pref-${key}`}
            control={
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
            }
          />
        );
      })}
    </div>
  );
}
