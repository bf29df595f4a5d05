import { useContext } from 'react';
import { SpaceContext, type SpaceContextValue } from './SpaceContext';

/** The open space; fails outside `SpaceProvider`. */
export function useSpace(): SpaceContextValue {
  const value = useContext(SpaceContext);
  if (!value) throw new Error('useSpace must be used inside SpaceProvider');
  return value;
}
