import type { ReactNode } from 'react';
import { PageHeader } from '../../foundation/shell/PageHeader';

/** The frame of an administration screen: its title bar and one centred column below it. */
export function ScreenColumn(props: {
  title: string;
  subtitle?: string;
  action?: ReactNode;
  /** Something beside the column, such as a side panel. */
  aside?: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <PageHeader title={props.title} subtitle={props.subtitle} action={props.action} />
      <div className="flex min-h-0 flex-1 overflow-auto">
        <div className="mx-auto flex w-full max-w-[36rem] flex-col gap-6 p-6">{props.children}</div>
        {props.aside}
      </div>
    </div>
  );
}
